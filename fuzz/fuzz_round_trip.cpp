// A text written by the code file writer with the axis set it was read with comes back
// from the code file reader unchanged, but for what the code file cannot carry: the block
// numbers are recounted, the sign characters follow the sign digits, k is recomputed and
// everything after the first block ending in "A" is lost.
#include "core/formats/code_file.h"
#include "core/formats/open_file.h"

#include <cstdlib>

using namespace vektrum;

namespace {

bool AllDigits(std::string_view line, AxisSet axes) {
    auto digits = [&](std::size_t c, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            if (line[c + i] < '0' || line[c + i] > '9') return false;
        return true;
    };
    const std::size_t cols[5] = {col::kX, col::kY, col::kZ, col::kA, col::kB};
    for (int a = 0; a < static_cast<int>(axes); ++a)
        if (!digits(cols[a] + 1, 4)) return false;
    return digits(col::kSign1, 1) && (!HasA(axes) || digits(col::kSign2, 1)) && digits(col::kF, 3) &&
           digits(col::kP, 1) && digits(col::kK, 1);
}

std::string Expected(std::string_view text, AxisSet axes) {
    std::string out(kHeaderLine);
    const std::size_t cols[5] = {col::kX, col::kY, col::kZ, col::kA, col::kB};
    std::size_t n = 0;
    for (std::size_t p = kHeaderLine.size(); p < text.size(); p += kBlockLineLength) {
        std::string line(text.substr(p, kBlockLineLength));
        std::string num = std::to_string(++n);
        num.resize(8, ' ');
        line.replace(0, 8, num);
        const unsigned s1 = line[col::kSign1] - '0', s2 = HasA(axes) ? line[col::kSign2] - '0' : 0;
        for (int a = 0; a < static_cast<int>(axes); ++a)
            line[cols[a]] = ((a < 3 ? s1 >> a : s2 >> (a - 3)) & 1) ? '-' : '+';
        // Axes outside the set come back blank (a four-axis line may carry a "-" for B).
        for (std::size_t c = cols[static_cast<int>(axes) - 1] + 8; c < col::kSign1; ++c) line[c] = ' ';
        line[col::kK] = CheckDigit(line);
        out += line;
        if (line[col::kEnd] == 'A') break;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto read = ReadProgramText(std::span(data, size));
    if (!read) return 0;
    OpenedFile f;
    f.type = FileType::Text;
    f.report = read->axes;
    const AxisSet axes = DefaultAxisSet(f);
    const std::string& text = read->text;
    if (text.size() == kHeaderLine.size()) return 0;  // the lead byte alone is no code file
    for (std::size_t p = kHeaderLine.size(); p < text.size(); p += kBlockLineLength)
        if (!AllDigits(std::string_view(text).substr(p, kBlockLineLength), axes)) return 0;
    auto back = ReadCodeFile(std::string_view(WriteCodeFile(text, axes)));
    if (!back || back->axes != axes || back->text != Expected(text, axes)) std::abort();
    return 0;
}
