// Arbitrary text into the program facts, the program check, the running position's path and
// the block map of the DNC code. The first byte picks the axis set; the rest is the program
// text. Besides memory safety it holds them to each other: the facts count the records the
// DNC code makes, the check's first product problem is the block where the DNC code stops
// (with the closed axis question's choice), the path's box is the facts' extent, and every
// record maps back into its block's range.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/document/program_check.h"
#include "core/document/program_facts.h"
#include "core/document/toolpath.h"
#include "core/formats/code_file.h"
#include "core/listings/block_map.h"
#include "core/listings/dnc_code.h"

using namespace vektrum;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const AxisSet axes = static_cast<AxisSet>(3 + data[0] % 3);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const BlockLayout layout = LayoutOf(text);

    const ProgramFacts facts = ComputeProgramFacts(text, axes);
    Check(facts.blocks == layout.count);
    Check(facts.runSeconds >= 0);
    for (std::size_t a = 0; a < kMaxAxes; ++a) {
        Check(facts.extent[a].min <= 0 && facts.extent[a].max >= 0);
        if (a >= static_cast<std::size_t>(AxisCount(axes))) Check(facts.travel[a] == 0);
    }

    const std::vector<ProgramProblem> problems = CheckProgram(text, axes);
    for (std::size_t i = 0; i < problems.size(); ++i) {
        Check(problems[i].block >= 1 && problems[i].block <= layout.count);
        if (i > 0) Check(problems[i].block >= problems[i - 1].block);
        Check(!problems[i].Message().empty());
    }

    const DncCode dnc = BuildDncCode(text, axes, AxisChoice(), nullptr);
    const auto product = std::find_if(problems.begin(), problems.end(),
                                      [](const ProgramProblem& p) { return p.kind == ProblemKind::Product; });
    if (product == problems.end()) {
        Check(!dnc.failure);
        if (!text.empty()) Check(dnc.recordCount() == facts.records);
    } else {
        Check(dnc.failure && dnc.failure->block == product->block);
    }

    // The code finds each record's block and each block's records: a block's first record is
    // the one with repetition index 0.
    const DncRecords records = dnc.Records();
    std::size_t b = 0;
    for (std::size_t r = 0; r < dnc.recordCount(); ++r) {
        if (r > 0 && records[r * kDncRecordSize + 8] == 0) ++b;
        Check(dnc.BlockOfRecord(r) == b);
        const std::size_t first = dnc.FirstRecordOf(b);
        Check(first <= r && r < first + dnc.RecordCountOf(b));
    }
    Check(dnc.blockCount() == (dnc.recordCount() == 0 ? 0 : b + 1));
    for (std::size_t off = 0; off <= text.size(); off += 37) {
        if (const auto block = BlockAtOffset(text, off)) {
            Check(*block < layout.count);
            Check(BlockStartOffset(text, *block) <= off);
        }
    }

    const Toolpath path(text, axes);
    Check(path.pointCount() == layout.count + 1);
    const PlaneBounds xy = path.Bounds(Plane::XY), yz = path.Bounds(Plane::YZ);
    Check(xy.min.u == facts.extent[0].min && xy.max.u == facts.extent[0].max);
    Check(xy.min.v == facts.extent[1].min && xy.max.v == facts.extent[1].max);
    Check(yz.min.v == facts.extent[2].min && yz.max.v == facts.extent[2].max);
    const std::string svg = WriteToolpathSvg(path, static_cast<Plane>(data[0] / 3 % 3));
    Check(static_cast<std::size_t>(std::count(svg.begin(), svg.end(), 'L')) == layout.count);
    return 0;
}
