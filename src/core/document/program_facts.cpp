/*
 * Decodes blocks into motion and sums it over a program. ReadBlockMotion turns one block's code
 * frame into signed moves, a frequency, a divider and a run count. ComputeProgramFacts adds these
 * over all blocks and tracks the running position on each axis.
 */
#include "core/document/program_facts.h"

#include <algorithm>

#include "core/formats/code_file.h"

namespace vektrum::inline core::inline document {

bool BlockMotion::Moves() const {
    return std::any_of(move.begin(), move.end(), [](std::int64_t m) { return m != 0; });
}

double BlockMotion::Seconds() const {
    // Example: runs 3, D 100 and F 50 give 3 x (100 / 50) = 6 seconds.
    if (frequency == 0) return 0;
    // One run's time first, as the ISO import's code writer counts a frame.
    return static_cast<double>(runs) * (static_cast<double>(divider) / static_cast<double>(frequency));
}

BlockMotion ReadBlockMotion(std::string_view text, std::size_t start, AxisSet axes) {
    std::uint8_t frame[kMaxFrameLength];
    FormFrame(text, start, axes, frame);
    const int n = AxisCount(axes);
    // The frame holds four digits per axis, then one sign digit for up to three axes or two sign
    // digits for four or five, then the f digits.
    const unsigned s1 = frame[n * 4];
    const unsigned s2 = n >= 4 ? frame[n * 4 + 1] : 0u;
    const std::uint8_t* f = frame + n * 4 + (n >= 4 ? 2 : 1);
    const unsigned negative = (s1 & 7u) | (s2 & 3u) << 3;  // bit i: axis i negative

    BlockMotion b;
    for (int a = 0; a < n; ++a) {
        const std::uint8_t* d = frame + a * 4;
        const std::int64_t v = d[0] * 1000 + d[1] * 100 + d[2] * 10 + d[3];
        b.move[static_cast<std::size_t>(a)] = (negative >> a & 1u) ? -v : v;
    }
    b.frequency = f[1] * 10u + f[2];
    // Example: a first f digit of 6 has bit 4 but not bit 8, so D is 100; a digit of 12 has bit 8,
    // so D is 1000.
    b.divider = (f[0] & 8) ? 1000 : (f[0] & 4) ? 100 : (f[0] & 2) ? 10 : 1;
    b.runs = f[3] + 1u;
    return b;
}

ProgramFacts ComputeProgramFacts(std::string_view text, AxisSet axes) {
    ProgramFacts r;
    r.axes = axes;
    const BlockLayout layout = LayoutOf(text);
    r.blocks = layout.count;
    // The running position starts at 0, and so do the extents, so every extent contains 0.
    std::array<std::int64_t, kMaxAxes> at{};
    for (std::size_t i = 0; i < layout.count; ++i) {
        const BlockMotion b = ReadBlockMotion(text, layout.BlockStart(i), axes);
        r.records += b.runs;
        r.runSeconds += b.Seconds();
        for (std::size_t a = 0; a < kMaxAxes; ++a) {
            // Example: a move of -123 with p 2 gives m = -369, so travel grows by 369 and the
            // position by -369.
            const std::int64_t m = b.move[a] * b.runs;
            r.travel[a] += static_cast<std::uint64_t>(m < 0 ? -m : m);
            at[a] += m;
            r.extent[a].min = std::min(r.extent[a].min, at[a]);
            r.extent[a].max = std::max(r.extent[a].max, at[a]);
        }
    }
    return r;
}

}  // namespace vektrum::inline core::inline document
