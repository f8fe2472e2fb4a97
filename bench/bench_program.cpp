// The program facts, the program check and the running position's path of a 1,000,000-block
// program, each one pass over the text, beside the baseline: one plain pass that sums every
// byte of the same program text.
#include "bench/bench_common.h"
#include "core/document/program_check.h"
#include "core/document/program_facts.h"
#include "core/document/toolpath.h"

namespace vb = vektrum::bench;
using vektrum::AxisSet;

namespace {

constexpr std::size_t kBlocks = 1'000'000;

const std::string& Program() {
    static const std::string t = vb::GenerateProgram(kBlocks, AxisSet::Four);
    return t;
}

void BM_Program_Baseline_SumBytes(benchmark::State& state) {
    const std::string& t = Program();
    for (auto _ : state) benchmark::DoNotOptimize(vb::SumBytes(t));
    vb::SetBytes(state, t.size());
}

void BM_Program_Facts(benchmark::State& state) {
    const std::string& t = Program();
    for (auto _ : state) benchmark::DoNotOptimize(vektrum::ComputeProgramFacts(t, AxisSet::Four).runSeconds);
    vb::SetBytes(state, t.size());
}

// The generated program has many blocks above the limit 2000: the check lists them all.
void BM_Program_Check(benchmark::State& state) {
    const std::string& t = Program();
    for (auto _ : state) benchmark::DoNotOptimize(vektrum::CheckProgram(t, AxisSet::Four).size());
    vb::SetBytes(state, t.size());
}

void BM_Program_Toolpath(benchmark::State& state) {
    const std::string& t = Program();
    for (auto _ : state) benchmark::DoNotOptimize(vektrum::Toolpath(t, AxisSet::Four).pointCount());
    vb::SetBytes(state, t.size());
}

}  // namespace

BENCHMARK(BM_Program_Baseline_SumBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Program_Facts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Program_Check)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Program_Toolpath)->Unit(benchmark::kMillisecond);
