#include "core/iso/splitter.h"

namespace vektrum::iso {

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
        Record piece;
        piece.g = src.g;
        piece.f = src.f;
        while (rest[lead] != 0) {
            const std::uint32_t t = rest[lead] / kMaxFrameMove + 1;
            for (int a = 0; a < 3; ++a) {
                const std::uint32_t part = rest[a] / t;
                piece.xyz[a] = MakeCoord(src.xyz[a], part);
                rest[a] -= part;
            }
            out_.Put(piece);
        }
    }
    if (std::string* text = out_.Text()) AppendInputTrace(src, *text);
    out_.PutEmptyLine();
}

void SplitMoves(const RecordList& list, std::string& out) {
    StageOutput stage(&out);
    MoveSplitter splitter(stage);
    for (std::size_t i = 0; i < list.count; ++i) splitter.Take(list.records[i]);
}

}  // namespace vektrum::iso
