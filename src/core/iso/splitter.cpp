#include "core/iso/splitter.h"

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
        // Each axis' rest as t x piece + r (0 <= r < t). Taking a piece leaves (t - 1) x piece
        // + r, so that when t falls by one, as it mostly does, the next pieces follow without a
        // division: the same, or one more where r equals the new t.
        std::uint32_t t = rest[lead] / kMaxFrameMove + 1;
        Magnitudes piece, r;
        for (int a = 0; a < 3; ++a) {
            piece[a] = rest[a] / t;
            r[a] = rest[a] % t;
        }
        // Handed on a batch at a time.
        std::array<Magnitudes, 64> batch;
        std::size_t n = 0;
        for (;;) {
            // Element by element, so that the piece stays in registers.
            for (int a = 0; a < 3; ++a) {
                batch[n][a] = piece[a];
                rest[a] -= piece[a];
            }
            ++n;
            if (rest[lead] == 0) break;
            if (n == batch.size()) {
                out_.PutPieces(src, batch);
                n = 0;
            }
            const std::uint32_t next = rest[lead] / kMaxFrameMove + 1;
            for (int a = 0; a < 3; ++a) {
                if (next == t - 1) {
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
        out_.PutPieces(src, std::span<const Magnitudes>(batch.data(), n));
    }
    if (std::string* text = out_.Text()) AppendInputTrace(src, *text);
    out_.PutEmptyLine();
}

void SplitMoves(const RecordList& list, std::string& out) {
    StageOutput stage(&out);
    MoveSplitter splitter(stage);
    for (std::size_t i = 0; i < list.count; ++i) splitter.Take(list.records[i]);
}

}  // namespace vektrum::core::iso
