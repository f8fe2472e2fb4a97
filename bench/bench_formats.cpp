// Reading, writing and round-tripping programs of 1,000,000 blocks, beside the baseline: one
// plain pass that sums every byte of the same buffer.
#include "bench/bench_common.h"
#include "core/formats/code_file.h"
#include "core/formats/program_text.h"

#include <map>
#include <sys/resource.h>

namespace vb = vektrum::bench;
using vektrum::AxisSet;

namespace {

constexpr std::size_t kBlocks = 1'000'000;

// Each axis set's program is generated once, on first use, and kept for the whole run, so
// generation never falls inside a timed loop. The returned reference stays valid because std::map
// does not move its nodes on a later emplace.
const std::string& Program(AxisSet axes) {
    static std::map<AxisSet, std::string> cache;
    auto it = cache.find(axes);
    if (it == cache.end()) it = cache.emplace(axes, vb::GenerateProgram(kBlocks, axes)).first;
    return it->second;
}

// The code file is written from that same cached text, so for any axis set the text and code-file
// benchmarks work on matching content.
const std::string& CodeFile(AxisSet axes) {
    static std::map<AxisSet, std::string> cache;
    auto it = cache.find(axes);
    if (it == cache.end()) it = cache.emplace(axes, vektrum::WriteCodeFile(Program(axes), axes)).first;
    return it->second;
}

// The benchmark argument (3, 4 or 5, from AXES) is cast straight to AxisSet.
AxisSet Axes(const benchmark::State& s) { return static_cast<AxisSet>(s.range(0)); }

// On Linux ru_maxrss is the process peak in kilobytes, so /1024 gives MiB; it includes every cache
// built so far, not only this benchmark's own use.
void PeakMemory(benchmark::State& state, std::size_t inputBytes) {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peakRSS_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
    state.counters["input_MB"] = static_cast<double>(inputBytes) / 1e6;
}

void BM_Baseline_SumText(benchmark::State& state) {
    const std::string& t = Program(Axes(state));
    for (auto _ : state) benchmark::DoNotOptimize(vb::SumBytes(t));
    vb::SetBytes(state, t.size());
}

// The code file has a different size from the text, so it gets its own baseline over its own
// bytes.
void BM_Baseline_SumCodeFile(benchmark::State& state) {
    const std::string& c = CodeFile(Axes(state));
    for (auto _ : state) benchmark::DoNotOptimize(vb::SumBytes(c));
    vb::SetBytes(state, c.size());
}

void BM_ReadProgramText(benchmark::State& state) {
    const std::string& t = Program(Axes(state));
    for (auto _ : state) {
        auto r = vektrum::ReadProgramText(std::string_view(t));
        benchmark::DoNotOptimize(r);
    }
    vb::SetBytes(state, t.size());
    PeakMemory(state, t.size());
}

void BM_WriteCodeFile(benchmark::State& state) {
    const std::string& t = Program(Axes(state));
    for (auto _ : state) {
        auto c = vektrum::WriteCodeFile(t, Axes(state));
        benchmark::DoNotOptimize(c);
    }
    vb::SetBytes(state, t.size());
    PeakMemory(state, t.size());
}

void BM_ReadCodeFile(benchmark::State& state) {
    const std::string& c = CodeFile(Axes(state));
    for (auto _ : state) {
        auto r = vektrum::ReadCodeFile(std::string_view(c));
        benchmark::DoNotOptimize(r);
    }
    // The rate is counted in code-file bytes, which is comparable with BM_Baseline_SumCodeFile,
    // not with the text baseline.
    vb::SetBytes(state, c.size());
    PeakMemory(state, c.size());
}

void BM_RoundTrip(benchmark::State& state) {
    const std::string& t = Program(Axes(state));
    for (auto _ : state) {
        // The written code file is a temporary that lives until the end of this full expression,
        // long enough for the read.
        auto r = vektrum::ReadCodeFile(std::string_view(vektrum::WriteCodeFile(t, Axes(state))));
        benchmark::DoNotOptimize(r);
    }
    vb::SetBytes(state, t.size());
    PeakMemory(state, t.size());
}

}  // namespace

// Appended after each BENCHMARK(...), so every benchmark runs once per axis set.
#define AXES ->Arg(3)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Baseline_SumText) AXES;
BENCHMARK(BM_ReadProgramText) AXES;
BENCHMARK(BM_WriteCodeFile) AXES;
BENCHMARK(BM_RoundTrip) AXES;
BENCHMARK(BM_Baseline_SumCodeFile) AXES;
BENCHMARK(BM_ReadCodeFile) AXES;
