// Shared by the benchmarks: generated programs and the same-run baseline.
#pragma once

#include "core/formats/program_text.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace vektrum::bench {

// A program text of `blocks` block lines with varied values, signs, f and p.
inline std::string GenerateProgram(std::size_t blocks, AxisSet axes) {
    std::string t(kHeaderLine);
    t.reserve(kHeaderLine.size() + blocks * kBlockLineLength);
    std::uint32_t r = 12345;
    auto next = [&r] { return r = r * 1103515245u + 12345u, (r >> 8) % 10000; };
    char line[kBlockLineLength + 1];
    for (std::size_t i = 0; i < blocks; ++i) {
        std::string l(kLineTemplate);
        const unsigned s1 = next() % 8, s2 = next() % 4;
        std::snprintf(line, sizeof line, "%-8zu", (i + 1) % 100000000);
        l.replace(0, 8, line, 8);
        const std::size_t cols[5] = {col::kX, col::kY, col::kZ, col::kA, col::kB};
        for (int a = 0; a < static_cast<int>(axes); ++a) {
            const bool neg = a < 3 ? (s1 >> a) & 1 : (s2 >> (a - 3)) & 1;
            std::snprintf(line, sizeof line, "%c%04u", neg ? '-' : '+', next());
            l.replace(cols[a], 5, line, 5);
        }
        l[col::kSign1] = static_cast<char>('0' + s1);
        if (HasA(axes)) l[col::kSign2] = static_cast<char>('0' + s2);
        std::snprintf(line, sizeof line, "%03u", next() % 1000);
        l.replace(col::kF, 3, line, 3);
        l[col::kP] = static_cast<char>('0' + next() % 4);
        l[col::kK] = CheckDigit(l);
        l[col::kEnd] = 'K';
        t += l;
    }
    return t;
}

// The baseline every figure is held against: one plain pass that sums every byte.
inline std::uint64_t SumBytes(std::string_view s) {
    std::uint64_t sum = 0;
    for (unsigned char c : s) sum += c;
    return sum;
}

inline void SetBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

}  // namespace vektrum::bench
