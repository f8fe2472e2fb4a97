// Block lines for the listing tests.
#pragma once

#include "core/formats/program_text.h"

#include <string>

namespace vektrum::test {

// The fields of one block line; unset axes are 0000, every sign character '+' (the listings
// read the sign digits only).
struct Fields {
    const char* x = "0000";
    const char* y = "0000";
    const char* z = "0000";
    const char* a = "0000";
    const char* b = "0000";
    char s1 = '0', s2 = '0';
    const char* f = "000";
    char p = '0';
    char end = 'K';
};

inline std::string Line(const Fields& v, unsigned number = 1) {
    std::string l(kLineTemplate);
    const std::string num = std::to_string(number);
    l.replace(0, num.size(), num);
    const char* axes[5] = {v.x, v.y, v.z, v.a, v.b};
    const std::size_t cols[5] = {col::kX, col::kY, col::kZ, col::kA, col::kB};
    for (int i = 0; i < 5; ++i) {
        l[cols[i]] = '+';
        l.replace(cols[i] + 1, 4, axes[i], 4);
    }
    l[col::kSign1] = v.s1;
    l[col::kSign2] = v.s2;
    l.replace(col::kF, 3, v.f, 3);
    l[col::kP] = v.p;
    l[col::kK] = CheckDigit(l);
    l[col::kEnd] = v.end;
    return l;
}

inline std::string Program(std::initializer_list<Fields> blocks) {
    std::string t(kHeaderLine);
    unsigned n = 1;
    for (const Fields& b : blocks) t += Line(b, n++);
    return t;
}

}  // namespace vektrum::test
