// What a program does when it runs: each block moves every axis of the program's axis set by
// its value (negative where the axis' bit in the sign digits is set), p + 1 times, each run
// lasting D / F seconds (F the frequency value, the second and third f digits; D 1000, 100,
// 10 or 1 by the highest of the bits 8, 4, 2 of the first f digit). The running position
// starts at 0 on every axis.
//
// Blocks are the 70-character steps after the header's LF, read by the code image's column
// rules (FormFrame), so that the facts describe exactly what the code file and the DNC code
// carry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/formats/program_text.h"

namespace vektrum::inline core::inline document {

inline constexpr int kMaxAxes = 5;
// Axis letters in frame order: X, Y, Z, A, B.
inline constexpr char kAxisLetters[kMaxAxes + 1] = "XYZAB";

constexpr int AxisCount(AxisSet s) { return static_cast<int>(s); }

// One block as it runs.
struct BlockMotion {
    std::array<std::int64_t, kMaxAxes> move{};  // signed move of one run; 0 outside the axis set
    unsigned frequency = 0;                     // F, 0..99 for digits
    unsigned divider = 1;                       // D
    unsigned runs = 1;                          // p + 1

    bool Moves() const;
    // The block's run time: runs x D / F seconds; 0 when F is 0.
    double Seconds() const;
};

// Reads the block step that starts at text offset `start`.
BlockMotion ReadBlockMotion(std::string_view text, std::size_t start, AxisSet axes);

struct AxisExtent {
    std::int64_t min = 0;
    std::int64_t max = 0;
    bool operator==(const AxisExtent&) const = default;
};

struct ProgramFacts {
    AxisSet axes = AxisSet::Three;
    std::size_t blocks = 0;
    std::uint64_t records = 0;                     // DNC records: the sum of p + 1
    double runSeconds = 0;                         // the sum of the blocks' run times, in block order
    std::array<std::uint64_t, kMaxAxes> travel{};  // the sum of |value| x (p + 1)
    std::array<AxisExtent, kMaxAxes> extent{};     // of the running position, from 0
};

// One pass over the text.
ProgramFacts ComputeProgramFacts(std::string_view text, AxisSet axes);

}  // namespace vektrum::inline core::inline document
