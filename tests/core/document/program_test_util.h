// Block lines with signed axis values: sign characters and sign digits agree, k is right.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/formats/program_text.h"

namespace vektrum::test {

// One block's motion: the signed axis values, the f digits and the p digit, defaulting to f "010"
// and p '0'.
struct Move {
    std::array<int, 5> v{};  // X, Y, Z, A, B (signed)
    const char* f = "010";
    char p = '0';
};

// Fills only the first `axes` axes of kLineTemplate, each with a sign character and four magnitude
// digits. A minus sets that axis's bit in the sign digits: X 1, Y 2 and Z 4 in the first digit, A
// 1 and B 2 in the second. For example, Y -50 alone gives a first digit of 2.
inline std::string MoveLine(const Move& m, AxisSet axes, unsigned number = 1) {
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
    // The check digit is computed last, over a line whose other columns are already set.
    l[col::kK] = CheckDigit(l);
    l[col::kEnd] = 'K';
    return l;
}

inline std::string MoveProgram(const std::vector<Move>& blocks, AxisSet axes) {
    std::string t(kHeaderLine);
    unsigned n = 1;
    for (const Move& b : blocks) t += MoveLine(b, axes, n++);
    return t;
}

}  // namespace vektrum::test
