// Block lines for the tests of the core and the GUI: values placed at their columns of the line
// template, the check digit computed.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/formats/program_text.h"

namespace vektrum::test {

// The fields of one block line as they stand in the text: an axis with its sign ("+0012"), an
// empty axis left blank. The defaults give the default block line.
struct BlockFields {
    std::string number = "1";
    const char* x = "+0000";
    const char* y = "+0000";
    const char* z = "+0000";
    const char* a = "";
    const char* b = "";
    const char* signs = "0";
    const char* f = "000";
    const char* p = "0";
    const char* end = "K";
};

// The 70 characters of a block line, CR LF included.
inline std::string Block(const BlockFields& v) {
    std::string l(kLineTemplate);
    auto put = [&l](std::size_t col, std::string_view s) { l.replace(col, s.size(), s); };
    put(col::kNumber, std::string_view(v.number).substr(0, col::kNumberWidth));
    put(col::kX, v.x);
    put(col::kY, v.y);
    put(col::kZ, v.z);
    put(col::kA, v.a);
    put(col::kB, v.b);
    put(col::kSign1, v.signs);
    put(col::kF, v.f);
    put(col::kP, v.p);
    put(col::kEnd, v.end);
    l[col::kK] = CheckDigit(l);
    return l;
}

// The header line and the blocks, numbered 1, 2, ... in order.
inline std::string Program(std::initializer_list<BlockFields> blocks) {
    std::string t(kHeaderLine);
    unsigned n = 1;
    for (BlockFields b : blocks) {
        b.number = std::to_string(n++);
        t += Block(b);
    }
    return t;
}

// `line` with its block number columns (0-7) holding `number`.
inline std::string Renumbered(std::string line, unsigned number) {
    std::string n = std::to_string(number);
    n.resize(col::kNumberWidth, ' ');
    return line.replace(col::kNumber, col::kNumberWidth, n);
}

// A block given by signed axis values (X, Y, Z, A, B of the axis set): the sign characters and
// sign digits agree with the values, the check digit is computed.
struct Move {
    std::array<int, 5> v{};  // X, Y, Z, A, B (signed)
    const char* f = "010";
    char p = '0';
};

inline std::string MoveBlock(const Move& m, AxisSet axes, unsigned number = 1) {
    std::string l(kLineTemplate);
    const std::string num = std::to_string(number);
    l.replace(0, num.size(), num);
    const std::size_t cols[5] = {col::kX, col::kY, col::kZ, col::kA, col::kB};
    const int n = static_cast<int>(axes);
    int s1 = 0, s2 = 0;
    for (int a = 0; a < n; ++a) {
        const int v = m.v[static_cast<std::size_t>(a)];
        char digits[16];
        std::snprintf(digits, sizeof digits, "%04d", std::abs(v));
        l[cols[a]] = v < 0 ? '-' : '+';
        l.replace(cols[a] + 1, 4, digits, 4);
        if (v < 0) (a < 3 ? s1 : s2) |= 1 << (a < 3 ? a : a - 3);
    }
    l[col::kSign1] = static_cast<char>('0' + s1);
    if (n >= 4) l[col::kSign2] = static_cast<char>('0' + s2);
    l.replace(col::kF, 3, m.f, 3);
    l[col::kP] = m.p;
    l[col::kK] = CheckDigit(l);
    l[col::kEnd] = 'K';
    return l;
}

inline std::string MoveProgram(const std::vector<Move>& blocks, AxisSet axes) {
    std::string t(kHeaderLine);
    unsigned n = 1;
    for (const Move& b : blocks) t += MoveBlock(b, axes, n++);
    return t;
}

}  // namespace vektrum::test
