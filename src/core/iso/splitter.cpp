#include "core/iso/splitter.h"

namespace vektrum::iso {

void SplitMoves(const RecordList& list, std::string& out) {
    for (std::size_t i = 0; i < list.count; ++i) {
        const Record& src = list.records[i];
        std::uint32_t rest[3];
        int lead = -1;
        for (int a = 0; a < 3; ++a) {
            rest[a] = AbsCoord(src.xyz[a]);
            if (rest[a] > kMaxFrameMove && (lead < 0 || rest[a] > rest[lead])) lead = a;
        }
        if (lead < 0) {
            WriteRecord(src, out);
        } else {
            while (rest[lead] != 0) {
                const std::uint32_t t = rest[lead] / kMaxFrameMove + 1;
                Record piece;
                piece.g = src.g;
                piece.f = src.f;
                for (int a = 0; a < 3; ++a) {
                    const std::uint32_t part = rest[a] / t;
                    piece.xyz[a] = MakeCoord(src.xyz[a], part);
                    rest[a] -= part;
                }
                WriteRecord(piece, out);
            }
        }
        AppendInputTrace(src, out);
        out.append("\r\n");
    }
}

}  // namespace vektrum::iso
