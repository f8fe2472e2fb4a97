// The block planner, stage 1 of the ISO import: decides for every block whether it runs at
// its own feed, accelerates at its start, brakes at its end, or both, so that the feed never
// jumps by more than one feed step between neighbouring blocks. Looks one block ahead; a
// block too short to brake far enough hands the rest of the braking to the next block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/iso/profiles.h"
#include "core/iso/records.h"

namespace vektrum::iso {

// The sums the planner traces.
struct PlannerTotals {
    MoveSums input;              // signed X, Y, Z of the program's blocks (dwells left out)
    std::int64_t inputTime = 0;  // planned time in hundredths of a second
    MoveSums output;             // signed X, Y, Z of the records written (dwells left out)
};

// Plans the counted records of `list` and writes the first intermediate file's body to
// `out`: per block its trace line, its records and profile trace lines, an empty line; then
// the summary trace. Returns false on an invalid feed word (kMsgInvalidFeed); the output then
// ends where the planner stopped.
bool PlanBlocks(const RecordList& list, const StepParams& p, std::string& out, PlannerTotals* totals = nullptr);

enum class PlanStatus { Done, InvalidFeed, Stopped };

// The same, for a chain of stages in memory. `keepGoing`, when given, is asked before every
// 1024th block with the number of blocks planned so far; false stops the planner (Stopped).
PlanStatus PlanBlocks(const RecordList& list, const StepParams& p, StageOutput& out,
                      const std::function<bool(std::size_t)>& keepGoing = {},
                      PlannerTotals* totals = nullptr);

// Whether the planner decodes every feed word it looks at, that is whether PlanBlocks returns
// without InvalidFeed. Cheap: looks at the feed words alone.
bool PlannerFeedsValid(const RecordList& list);

}  // namespace vektrum::iso
