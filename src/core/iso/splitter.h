// The move splitter, stage 2 of the ISO import: cuts every move longer than 9999 units on
// some axis into equal pieces of at most 9999 units, since a code frame holds four digits
// per axis.
#pragma once

#include "core/iso/records.h"

#include <string>

namespace vektrum::iso {

inline constexpr std::uint32_t kMaxFrameMove = 9999;

// Takes the records of the first intermediate file one by one and writes, per record, its
// pieces (or the record unchanged), the trace line "Input: X=…  Y=…  Z=…" and an empty line.
class MoveSplitter final : public RecordSink {
public:
    explicit MoveSplitter(StageOutput& out) : out_(out) {}
    void Take(const Record& r) override;

private:
    StageOutput& out_;
};

// The same over the counted records of a list, appending the second intermediate file's body.
void SplitMoves(const RecordList& list, std::string& out);

}  // namespace vektrum::iso
