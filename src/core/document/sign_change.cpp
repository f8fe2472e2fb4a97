#include "core/document/sign_change.h"

#include <cstring>

namespace vektrum::inline core::inline document {
namespace {

struct Coordinate {
    std::size_t col;      // sign column; four digits follow
    std::size_t signCol;  // the sign digit that holds its bit
    int bit;
};

constexpr Coordinate kCoordinates[5] = {
    {col::kX, col::kSign1, 1}, {col::kY, col::kSign1, 2}, {col::kZ, col::kSign1, 4},
    {col::kA, col::kSign2, 1}, {col::kB, col::kSign2, 2},
};

// Changes one coordinate of a line (`len` characters before its line end); true when a
// character changed.
bool Flip(char* line, std::size_t len, const Coordinate& c) {
    if (c.col + 5 > len || c.signCol >= len) return false;
    char* value = line + c.col;
    if (std::memcmp(value, "     ", 5) == 0) return false;
    char& digit = line[c.signCol];
    if (digit < '0' || digit > '9') return false;
    const int bits = digit - '0';
    if (bits & c.bit) {
        value[0] = '+';
        digit = static_cast<char>('0' + (bits & ~c.bit));
        return true;
    }
    if (std::memcmp(value + 1, "0000", 4) == 0) return false;  // zero stays positive
    value[0] = '-';
    digit = static_cast<char>('0' + (bits | c.bit));
    return true;
}

}  // namespace

bool ChangeSigns(std::string& text, SignFlags flags, AxisSet panelAxes) {
    const std::size_t firstLf = text.find('\n');
    if (firstLf == std::string::npos) return false;
    const bool chosen[5] = {flags.x, flags.y, flags.z, flags.a && HasA(panelAxes),
                            flags.b && HasB(panelAxes)};

    bool changed = false;
    char* data = text.data();
    std::size_t start = firstLf + 1;
    std::size_t lastEnd = start;  // end of the last line with a line end
    while (start < text.size()) {
        const void* lf = std::memchr(data + start, '\n', text.size() - start);
        if (!lf) break;
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(lf) - data);
        std::size_t len = end - start;
        if (len > 0 && data[start + len - 1] == '\r') --len;
        bool lineChanged = false;
        for (int i = 0; i < 5; ++i)
            if (chosen[i]) lineChanged = Flip(data + start, len, kCoordinates[i]) || lineChanged;
        if (col::kK < len) {
            const char k = CheckDigit(std::string_view(data + start, len));
            if (data[start + col::kK] != k) {
                data[start + col::kK] = k;
                lineChanged = true;
            }
        }
        changed = changed || lineChanged;
        start = end + 1;
        lastEnd = start;
    }
    if (lastEnd < text.size()) {
        text.resize(lastEnd);  // a last line without line end is dropped
        changed = true;
    }
    if (std::string_view(text).substr(0, firstLf + 1) != kHeaderLine) {
        text.replace(0, firstLf + 1, kHeaderLine);
        changed = true;
    }
    return changed;
}

}  // namespace vektrum::inline core::inline document
