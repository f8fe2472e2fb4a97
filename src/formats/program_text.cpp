/*
 * Turns a program file's bytes into the program text: a header line, then one fixed-column block
 * line per block, each ending in a check digit k, an end mark and CR LF. ReadProgramText checks
 * the bytes and picks a reader. ReadDigitText handles a file of only digits, blanks, CR and LF and
 * rebuilds signs from the sign digits; ReadSignedText copies signed axis fields. Both readers
 * number blocks from 1, append fields through Scan, let FinishLine compute k, and set result.axes
 * for A and B.
 */
#include "formats/program_text.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace vektrum {
namespace {

constexpr bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool IsEndMark(unsigned char c) { return c == 'K' || c == 'k' || c == 'A' || c == 'a'; }
constexpr bool IsSign(unsigned char c) { return c == '+' || c == '-'; }

// Bytes allowed after the first LF of a text file.
constexpr std::array<bool, 256> kAccepted = [] {
    std::array<bool, 256> t{};
    for (int c = '0'; c <= '9'; ++c) t[c] = true;
    // The length 11 makes the NUL byte inside the literal count as accepted; without it the view
    // would stop at that NUL.
    for (unsigned char c : std::string_view("KkAa\0\n\r +-", 11)) t[c] = true;
    return t;
}();

// Bytes that make up digit text.
constexpr std::array<bool, 256> kDigitText = [] {
    std::array<bool, 256> t{};
    for (int c = '0'; c <= '9'; ++c) t[c] = true;
    t['\r'] = t['\n'] = t[' '] = true;
    return t;
}();

// Bytes a first line may hold and still be a block rather than a header.
constexpr std::array<bool, 256> kBlockChars = [] {
    std::array<bool, 256> t{};
    for (int c = '0'; c <= '9'; ++c) t[c] = true;
    for (unsigned char c : std::string_view("KkAa\r +-")) t[c] = true;
    return t;
}();

// A forward scan over the file's bytes. Every search stops at the end of the data.
class Scan {
public:
    explicit Scan(std::string_view d) : d_(d) {}
    std::size_t pos = 0;

    bool AtEnd() const { return pos >= d_.size(); }
    // A read past the end gives a blank, so CopyTo near the end pads with blanks instead of
    // reading outside the data.
    char At(std::size_t i) const { return i < d_.size() ? d_[i] : ' '; }
    template <class Pred>
    bool Find(Pred pred) {
        while (pos < d_.size() && !pred(static_cast<unsigned char>(d_[pos]))) ++pos;
        return pos < d_.size();
    }
    void SkipBlanks() {
        while (pos < d_.size() && d_[pos] == ' ') ++pos;
    }
    // Appends n characters from the scan position and moves past them. Positions past
    // the end of the data give blanks (a later search then fails).
    void CopyTo(std::string& out, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) out.push_back(At(pos + i));
        pos += n;
    }

private:
    std::string_view d_;
};

void AppendNumber(std::string& out, std::size_t number) {
    char buf[24];
    // Left-justified to at least eight characters: a number below 10^8 plus its blanks fills the
    // number columns, so the first axis field starts at column 8.
    int n = std::snprintf(buf, sizeof buf, "%-8zu", number);
    out.append(buf, static_cast<std::size_t>(n));
}

void AppendBlanks(std::string& out, std::size_t n) { out.append(n, ' '); }

// Ends a block line begun at `lineStart`: k, three blanks, the end mark, CR LF.
void FinishLine(std::string& out, std::size_t lineStart, char endMark) {
    // k is not written yet, so CheckDigit sees only the fields before it.
    out.push_back(CheckDigit(std::string_view(out).substr(lineStart)));
    AppendBlanks(out, 3);
    out.push_back(endMark);
    out.append("\r\n");
}

// The frames of a code file written out as digits, one block per line.
std::optional<ProgramText> ReadDigitText(std::string_view d) {
    ProgramText result;
    std::string& out = result.text;
    out.reserve(d.size() * 3 + kHeaderLine.size());
    out.append(kHeaderLine);
    Scan scan(d);
    std::size_t blocks = 0;
    std::size_t lineBegin = 0;
    while (lineBegin < d.size()) {
        std::size_t lineEnd = d.find('\n', lineBegin);
        if (lineEnd == std::string_view::npos) lineEnd = d.size();
        std::size_t digits = 0;
        for (std::size_t i = lineBegin; i < lineEnd; ++i) digits += IsDigit(static_cast<unsigned char>(d[i]));
        const std::size_t next = lineEnd + 1;
        if (digits < 17) {
            lineBegin = next;
            continue;
        }
        // The digit count picks the axes: 17 to 20 digits give three, 21 to 25 four, more five; a
        // line of 23 digits is read as four axes.
        const int axes = digits <= 20 ? 3 : digits <= 25 ? 4 : 5;
        const std::size_t lineStart = out.size();
        AppendNumber(out, ++blocks);
        scan.pos = lineBegin;
        for (int a = 0; a < axes; ++a) {
            if (!scan.Find(IsDigit)) return std::nullopt;
            // Each axis is '+', four characters and three blanks, eight columns; its sign is set
            // later from the sign digits.
            out.push_back('+');
            scan.CopyTo(out, 4);
            AppendBlanks(out, 3);
        }
        if (!scan.Find(IsDigit)) return std::nullopt;
        // The padding puts the sign digits at column 48 for every axis count: three axes fill up
        // to 32 and take 16 blanks, four fill up to 40 and take 8.
        if (axes == 3) {
            AppendBlanks(out, 16);
            scan.CopyTo(out, 1);
            out.push_back(' ');
        } else {
            if (axes == 4) AppendBlanks(out, 8);
            scan.CopyTo(out, 2);
        }
        // Each bit of the first sign digit turns one sign to '-': bit 1 is X at column 8, bit 2 Y
        // at 16, bit 4 Z at 24, so '5' makes X and Z negative. The second digit does the same for
        // A and B.
        const unsigned first = static_cast<unsigned char>(out[lineStart + 48]) - '0';
        if (first & 1) out[lineStart + 8] = '-';
        if (first & 2) out[lineStart + 16] = '-';
        if (first & 4) out[lineStart + 24] = '-';
        if (axes > 3) {
            const unsigned second = static_cast<unsigned char>(out[lineStart + 49]) - '0';
            if (second & 1) out[lineStart + 32] = '-';
            if (second & 2) out[lineStart + 40] = '-';
        }
        AppendBlanks(out, 3);
        if (!scan.Find(IsDigit)) return std::nullopt;
        scan.CopyTo(out, 3);
        AppendBlanks(out, 3);
        if (!scan.Find(IsDigit)) return std::nullopt;
        scan.CopyTo(out, 1);
        AppendBlanks(out, 3);
        FinishLine(out, lineStart, 'K');
        if (axes >= 4) result.axes.a = true;
        if (axes == 5) result.axes.b = true;
        lineBegin = next;
    }
    return result;
}

// The program text's own form, read tolerantly: only the order of the fields matters.
std::optional<ProgramText> ReadSignedText(std::string_view d, std::size_t firstLf) {
    ProgramText result;
    std::string& out = result.text;
    out.reserve(d.size() + d.size() / 2 + kHeaderLine.size());
    out.append(kHeaderLine);
    Scan scan(d);
    bool firstIsBlock = true;
    // The first line is a block only when every byte is one a block line holds; otherwise it is a
    // header and reading starts at the first LF.
    for (std::size_t i = 0; i < firstLf; ++i) {
        if (!kBlockChars[static_cast<unsigned char>(d[i])]) {
            firstIsBlock = false;
            break;
        }
    }
    scan.pos = firstIsBlock ? 0 : firstLf;
    while (!scan.AtEnd() && (d[scan.pos] == '\r' || d[scan.pos] == '\n')) ++scan.pos;

    std::size_t blocks = 0;
    // At least two bytes must remain, so the LF ending the last line does not start another block.
    while (scan.pos + 1 < d.size()) {
        const std::size_t lineStart = out.size();
        AppendNumber(out, ++blocks);
        for (int a = 0; a < 3; ++a) {
            // The three required axes each start at the next sign and take five characters,
            // keeping the data's own sign.
            if (!scan.Find(IsSign)) return std::nullopt;
            scan.CopyTo(out, 5);
            AppendBlanks(out, 3);
        }
        int axes = 3;
        for (int a = 0; a < 2; ++a) {
            scan.SkipBlanks();
            // A and B count only when a sign is the next non-blank; the SkipBlanks before the
            // break also leaves the position at the sign digits for three or four axes.
            if (scan.AtEnd() || !IsSign(static_cast<unsigned char>(d[scan.pos]))) break;
            scan.CopyTo(out, 5);
            AppendBlanks(out, 3);
            ++axes;
        }
        if (axes == 3) {
            AppendBlanks(out, 16);
            scan.CopyTo(out, 1);
            out.push_back(' ');
        } else if (axes == 4) {
            AppendBlanks(out, 8);
            scan.CopyTo(out, 2);
        } else {
            // After a fifth axis no SkipBlanks has run yet, so it runs here.
            scan.SkipBlanks();
            scan.CopyTo(out, 2);
        }
        AppendBlanks(out, 3);
        if (!scan.Find(IsDigit)) return std::nullopt;
        scan.CopyTo(out, 3);
        AppendBlanks(out, 3);
        if (!scan.Find(IsDigit)) return std::nullopt;
        scan.CopyTo(out, 1);
        AppendBlanks(out, 3);
        if (!scan.Find(IsDigit)) return std::nullopt;
        ++scan.pos;  // the k of the data is not used
        if (!scan.Find(IsEndMark)) return std::nullopt;
        const char mark = d[scan.pos];
        FinishLine(out, lineStart, mark == 'K' || mark == 'k' ? 'K' : 'A');
        // Leaves the position at this line's LF, or at the end, where the next block's sign search
        // begins.
        scan.Find([](unsigned char c) { return c == '\n'; });
        if (axes >= 4) result.axes.a = true;
        if (axes == 5) result.axes.b = true;
    }
    return result;
}

}  // namespace

// Sums the digits from col::kX up to col::kK, skipping signs and blanks, and returns the digit
// that makes the sum a multiple of ten: 23 gives '7' and 30 gives '0'.
char CheckDigit(std::string_view line) {
    unsigned sum = 0;
    const std::size_t end = std::min<std::size_t>(line.size(), col::kK);
    for (std::size_t i = col::kX; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (IsDigit(c)) sum += c - '0';
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Without an LF there is no text. From the first LF on, any byte outside kAccepted rejects the
// file. The file is digit text only when every byte, first line included, is a digit, blank, CR or
// LF.
std::optional<ProgramText> ReadProgramText(std::string_view d) {
    const std::size_t firstLf = d.find('\n');
    if (firstLf == std::string_view::npos) return std::nullopt;
    for (std::size_t i = firstLf; i < d.size(); ++i)
        if (!kAccepted[static_cast<unsigned char>(d[i])]) return std::nullopt;
    bool digitText = true;
    for (std::size_t i = 0; i < firstLf; ++i) {
        if (!kDigitText[static_cast<unsigned char>(d[i])]) {
            digitText = false;
            break;
        }
    }
    if (digitText) {
        for (std::size_t i = firstLf; i < d.size(); ++i) {
            if (!kDigitText[static_cast<unsigned char>(d[i])]) {
                digitText = false;
                break;
            }
        }
    }
    return digitText ? ReadDigitText(d) : ReadSignedText(d, firstLf);
}

std::optional<ProgramText> ReadProgramText(std::span<const std::uint8_t> data) {
    return ReadProgramText(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

}  // namespace vektrum
