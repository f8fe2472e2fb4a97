/*
 * Checks every block of a program text and collects all problems instead of stopping at the first
 * one. CheckProgram reads each block by its fixed columns and tests four things. It compares k
 * with the line's check digit and each sign character with its bit in the sign digits. It runs the
 * frame, brought to four axes, through the DNC code's product check, and it reports a moving block
 * whose frequency is 00. Message builds the Russian text from the stored facts only when it is
 * called.
 */
#include "core/document/program_check.h"

#include "core/document/program_facts.h"
#include "core/formats/code_file.h"
#include "core/listings/dnc_code.h"

namespace vektrum::inline core::inline document {
namespace {

// A column's character, blank beyond the end of the text.
char At(std::string_view text, std::size_t i) { return i < text.size() ? text[i] : ' '; }

// A blank is named by a word so that it shows in the message; any other character is quoted.
std::string Shown(char c) {
    if (c == ' ') return "пробел";
    return std::string("«") + c + "»";
}

// Indexed by axis number, so entry a matches bit a of the decoded sign digits and kAxisLetters[a].
constexpr std::size_t kSignColumns[kMaxAxes] = {col::kX, col::kY, col::kZ, col::kA, col::kB};

}  // namespace

const char* ProblemKindName(ProblemKind kind) {
    switch (kind) {
        case ProblemKind::CheckDigit:
            return "check-digit";
        case ProblemKind::Sign:
            return "sign";
        case ProblemKind::Product:
            return "product";
        case ProblemKind::Frequency:
            return "frequency";
    }
    return "";
}

std::string ProgramProblem::Message() const {
    switch (kind) {
        case ProblemKind::CheckDigit:
            return "контрольная цифра k " + Shown(found) + ", должна быть «" + expected + "»";
        case ProblemKind::Sign:
            return std::string("знак координаты ") + kAxisLetters[axis] + " " + Shown(found) +
                   " не совпадает с цифрой знаков (" + (expected == '-' ? "минус" : "плюс") + ")";
        case ProblemKind::Product:
            return std::string("произведение координаты ") + kAxisLetters[axis] + " и частоты отработки " +
                   std::to_string(value) + " превышает допустимое число 2000";
        case ProblemKind::Frequency:
            return "частота отработки 00 в кадре с перемещением";
    }
    return {};
}

std::vector<ProgramProblem> CheckProgram(std::string_view text, AxisSet axes) {
    std::vector<ProgramProblem> out;
    const BlockLayout layout = LayoutOf(text);
    // Resolved once from a default choice, and then applied to the frame of every block.
    const AxisChoice closed = ResolveAxisChoice(AxisChoice(), axes, nullptr);
    const int n = AxisCount(axes);
    std::uint8_t frame[kMaxFrameLength], frame4[24];
    for (std::size_t i = 0; i < layout.count; ++i) {
        const std::size_t start = layout.BlockStart(i);
        const std::size_t block = i + 1;
        // substr stops at the text's end, so a short last block gives a shorter line; single
        // columns go through At, which gives a blank there.
        const std::string_view line = text.substr(start, kBlockLineLength);

        const char k = At(text, start + col::kK);
        const char want = CheckDigit(line);
        if (k != want) out.push_back({block, ProblemKind::CheckDigit, 0, k, want, 0});

        // A non-digit wraps to a large unsigned value, and only the masked low bits are used.
        // Example: sign1 '3' and sign2 '2' give 3 | 2 << 3 = 19, which is bits 0, 1 and 4, so X, Y
        // and B are negative.
        const unsigned s1 = static_cast<unsigned char>(At(text, start + col::kSign1)) - '0';
        const unsigned s2 = n >= 4 ? static_cast<unsigned char>(At(text, start + col::kSign2)) - '0' : 0u;
        const unsigned negative = (s1 & 7u) | (s2 & 3u) << 3;
        for (int a = 0; a < n; ++a) {
            const char sign = At(text, start + kSignColumns[a]);
            const char by = (negative >> a & 1u) != 0 ? '-' : '+';
            if (sign != by) out.push_back({block, ProblemKind::Sign, a, sign, by, 0});
        }

        FormFrame(text, start, axes, frame);
        ToFourAxisFrame(frame, axes, closed, frame4);
        // Under the closed choice the four-axis frame's axes keep their names: A is added to
        // three axes as the fourth, B is removed from five.
        if (const auto p = FirstProductAboveLimit(frame4))
            out.push_back({block, ProblemKind::Product, p->axis, ' ', ' ', p->value});

        // A block with frequency 00 is reported only when at least one of its moves is non-zero.
        const BlockMotion b = ReadBlockMotion(text, start, axes);
        if (b.frequency == 0 && b.Moves()) out.push_back({block, ProblemKind::Frequency, 0, ' ', ' ', 0});
    }
    return out;
}

}  // namespace vektrum::inline core::inline document
