#include "core/iso/splitter.h"

#include <algorithm>
#include <array>
#include <span>

namespace vektrum::inline core::iso {

void MoveSplitter::Take(const Record& src) {
    std::uint32_t rest[3];
    int lead = -1;
    for (int a = 0; a < 3; ++a) {
        rest[a] = AbsCoord(src.xyz[a]);
        if (rest[a] > kMaxFrameMove && (lead < 0 || rest[a] > rest[lead])) lead = a;
    }
    if (lead < 0) {
        out_.Put(src);
    } else {
        // Each axis' rest as t x piece + r (0 <= r < t), where t is the count of pieces still
        // to come (the lead's rest over 9999, plus one). Taking a piece leaves (t - 1) x piece
        // + r, so that while t falls by one, as it mostly does, the pieces stay the same until
        // t falls to an axis' r: that axis' piece then grows by one and its r becomes 0. The
        // pieces go out in runs up to those points; while a run lasts, t does fall by one at
        // every piece (the lead's rest stays between (t - 1) x 9999 and t x 9999, since its
        // piece is below 9999 and its r below t).
        std::uint32_t t = rest[lead] / kMaxFrameMove + 1;
        Magnitudes piece, r;
        for (int a = 0; a < 3; ++a) {
            piece[a] = rest[a] / t;
            r[a] = rest[a] % t;
        }
        // Handed on a batch of runs at a time.
        std::array<PieceRun, 16> batch;
        std::size_t n = 0;
        for (;;) {
            const std::uint32_t until = std::max({r[0], r[1], r[2]});  // t when a piece grows
            const std::uint32_t count = t - until;
            batch[n++] = {piece, count};
            for (int a = 0; a < 3; ++a) rest[a] -= count * piece[a];
            if (rest[lead] == 0) break;
            if (n == batch.size()) {
                out_.PutPieces(src, batch);
                n = 0;
            }
            const std::uint32_t next = rest[lead] / kMaxFrameMove + 1;
            for (int a = 0; a < 3; ++a) {
                if (next == until) {
                    const bool more = r[a] == next;
                    piece[a] += more;
                    r[a] = more ? 0 : r[a];
                } else {
                    piece[a] = rest[a] / next;
                    r[a] = rest[a] % next;
                }
            }
            t = next;
        }
        out_.PutPieces(src, std::span<const PieceRun>(batch.data(), n));
    }
    if (std::string* text = out_.Text()) AppendInputTrace(src, *text);
    out_.PutEmptyLine();
}

void SplitMoves(const RecordList& list, std::string& out) {
    StageOutput stage(&out);
    MoveSplitter splitter(stage);
    for (std::size_t i = 0; i < list.count; ++i) splitter.Take(list.records[i]);
}

}  // namespace vektrum::inline core::iso
