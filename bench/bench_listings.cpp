// The code listing and the DNC code of a 1,000,000-block program: the whole listing text, and
// 50 lines taken anywhere from a built listing, beside the baseline: one plain pass that sums
// every byte of the same program text.
#include <map>

#include "bench/bench_common.h"
#include "core/listings/dnc_code.h"
#include "core/listings/hex_listing.h"

namespace vb = vektrum::bench;
using vektrum::AxisSet;

namespace {

constexpr std::size_t kBlocks = 1'000'000;
constexpr std::size_t kLinesAnywhere = 50;

// The generated program with f digits that keep every block below the limit 2000: the first
// f digit 8 or 9 (divide by 1000, with and without flag 0x80); the frequency values stay varied.
const std::string& Program(AxisSet axes) {
    static std::map<AxisSet, std::string> cache;
    auto it = cache.find(axes);
    if (it == cache.end()) {
        std::string t = vb::GenerateProgram(kBlocks, axes);
        const std::size_t first = vektrum::kHeaderLine.size();
        for (std::size_t i = 0; i < kBlocks; ++i)
            t[first + i * vektrum::kBlockLineLength + vektrum::col::kF] = static_cast<char>('8' + (i & 1));
        it = cache.emplace(axes, std::move(t)).first;
    }
    return it->second;
}

AxisSet Axes(const benchmark::State& s) { return static_cast<AxisSet>(s.range(0)); }

// Line indices spread over the whole listing.
std::size_t Anywhere(std::size_t k, std::size_t lines) { return (k * 2654435761u + 12345) % lines; }

// Lists kLinesAnywhere lines spread over the listing, one at a time, as a page asks for them.
void ListLinesAnywhere(benchmark::State& state, const vektrum::LineSource& source) {
    std::string line;
    for (auto _ : state) {
        for (std::size_t k = 0; k < kLinesAnywhere; ++k) {
            line.clear();
            source.AppendLine(Anywhere(k, source.lineCount()), line);
            benchmark::DoNotOptimize(line.data());
        }
    }
    state.counters["per_line"] = benchmark::Counter(
        kLinesAnywhere, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Listings_Baseline_SumBytes(benchmark::State& state) {
    const std::string& t = Program(Axes(state));
    for (auto _ : state) benchmark::DoNotOptimize(vb::SumBytes(t));
    vb::SetBytes(state, t.size());
}

void BM_HexListing_WholeText(benchmark::State& state) {
    const std::string& t = Program(Axes(state));
    for (auto _ : state) {
        const vektrum::HexListing h(t, Axes(state));
        const vektrum::TextBuffer s = h.text();
        benchmark::DoNotOptimize(s.data());
    }
    vb::SetBytes(state, t.size());
}

void BM_HexListing_Lines50(benchmark::State& state) {
    const vektrum::HexListing h(Program(Axes(state)), Axes(state));
    ListLinesAnywhere(state, h);
}

void BM_DncCode_WholeText(benchmark::State& state) {
    const std::string& t = Program(Axes(state));
    std::size_t records = 0;
    for (auto _ : state) {
        const vektrum::DncCode c = vektrum::BuildDncCode(t, Axes(state), vektrum::AxisChoice(), nullptr);
        if (c.status != vektrum::DncStatus::Done) state.SkipWithError("the program fails the limit 2000");
        const vektrum::TextBuffer s = c.text();
        records = c.recordCount();
        benchmark::DoNotOptimize(s.data());
    }
    vb::SetBytes(state, t.size());
    state.counters["records"] = static_cast<double>(records);
}

// The code and all its records, without the listing text.
void BM_DncCode_Records(benchmark::State& state) {
    const std::string& t = Program(Axes(state));
    for (auto _ : state) {
        const vektrum::DncCode c = vektrum::BuildDncCode(t, Axes(state), vektrum::AxisChoice(), nullptr);
        const vektrum::DncRecords records = c.Records();
        benchmark::DoNotOptimize(records.data());
    }
    vb::SetBytes(state, t.size());
}

// The code alone, as the DNC page builds it before it lists the visible lines: one record per
// block, no other record and no line formed.
void BM_DncCode_ByBlock(benchmark::State& state) {
    const std::string& t = Program(Axes(state));
    for (auto _ : state) {
        const vektrum::DncCode c = vektrum::BuildDncCode(t, Axes(state), vektrum::AxisChoice(), nullptr);
        if (c.status != vektrum::DncStatus::Done) state.SkipWithError("the program fails the limit 2000");
        benchmark::DoNotOptimize(c.recordCount());
    }
    vb::SetBytes(state, t.size());
}

// One line on demand.
void BM_DncCode_Lines50(benchmark::State& state) {
    const vektrum::DncCode c =
        vektrum::BuildDncCode(Program(Axes(state)), Axes(state), vektrum::AxisChoice(), nullptr);
    ListLinesAnywhere(state, c);
}

// The same as BM_DncCode_Lines50 since the code keeps one record per block; its name stays for
// the scripts that read it.
void BM_DncCode_ByBlockLines50(benchmark::State& state) {
    const vektrum::DncCode c =
        vektrum::BuildDncCode(Program(Axes(state)), Axes(state), vektrum::AxisChoice(), nullptr);
    ListLinesAnywhere(state, c);
}

}  // namespace

BENCHMARK(BM_Listings_Baseline_SumBytes)->Arg(3)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HexListing_WholeText)->Arg(3)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HexListing_Lines50)->Arg(4)->Arg(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DncCode_WholeText)->Arg(3)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DncCode_Records)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DncCode_ByBlock)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DncCode_Lines50)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DncCode_ByBlockLines50)->Arg(4)->Unit(benchmark::kMicrosecond);
