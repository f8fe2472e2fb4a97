// ISO import throughput: a generated ISO program through the whole import (planner, splitter,
// code writer, all in memory) up to the program text a new document gets, in ISO lines per
// second and bytes of that program text per second, beside the same-run baselines: plain
// passes over the ISO text and over the program text the import produces.
#include <cstdio>
#include <cstring>
#include <string>

#include "bench_common.h"
#include "core/formats/code_file.h"
#include "core/iso/import_driver.h"
#include "core/iso/planner.h"
#include "core/iso/records.h"

namespace {

using namespace vektrum;

// An ISO program of `lines` lines: feeds changing up and down between 600 and 3000 (feed
// words 0560..0630), moves from 500 units to 999999 on one to three axes, dwells of 5-15 s now
// and then (long enough that no profile step falls below 1/20 s: such a program is refused).
std::string GenerateIsoProgram(std::size_t lines) {
    std::uint32_t r = 2024;
    auto next = [&r](std::uint32_t n) { return r = r * 1103515245u + 12345u, (r >> 8) % n; };
    std::string t;
    t.reserve(lines * 40);
    char buf[96];
    for (std::size_t i = 0; i < lines; ++i) {
        const std::uint32_t kind = next(100);
        if (kind < 3) {
            std::snprintf(buf, sizeof buf, "N%zu G04 X+%06u\r\n", i, 500 + next(1000));
        } else {
            const bool longMove = kind < 25;
            auto move = [&] { return longMove ? 10000 + next(990000) : 500 + next(3000); };
            int n = std::snprintf(buf, sizeof buf, "N%zu G01 X%c%06u", i, next(2) ? '-' : '+', move());
            if (next(2)) n += std::snprintf(buf + n, sizeof buf - n, " Y%c%06u", next(2) ? '-' : '+', move());
            if (next(4) == 0)
                n += std::snprintf(buf + n, sizeof buf - n, " Z%c%06u", next(2) ? '-' : '+', move());
            if (next(3) == 0) n += std::snprintf(buf + n, sizeof buf - n, " F06%02u", 6 * (1 + next(5)));
            std::snprintf(buf + n, sizeof buf - n, "\r\n");
        }
        t += buf;
    }
    return t;
}

constexpr std::size_t kLines = 100000;

const std::string& Program() {
    static const std::string p = GenerateIsoProgram(kLines);
    return p;
}

// The import up to the program text a new document gets, formed from the code writer's frames
// as they are made.
iso::ImportResult Import(const std::string& iso) {
    iso::FixedAnswer yes(true);
    const iso::ImportParamTexts params{"1000", "1", "100"};
    iso::ImportOptions options;
    options.output = iso::ImportOutput::ProgramText;
    return iso::ImportIsoText(iso, params, yes, options);
}

std::string ProgramText(iso::ImportResult&& r) { return std::move(r.programText); }

const std::string& OutputText() {
    static const std::string t = ProgramText(Import(Program()));
    return t;
}

void SetLineRate(benchmark::State& state) {
    state.counters["iso_lines_per_s"] =
        benchmark::Counter(static_cast<double>(kLines), benchmark::Counter::kIsIterationInvariantRate);
    bench::SetBytes(state, OutputText().size());
    state.counters["output_MB"] = static_cast<double>(OutputText().size()) / 1e6;
}

// Resident memory in kB from /proc/self/status: "VmRSS:" now, "VmHWM:" the peak since
// ResetPeak; 0 where it cannot be read.
long StatusKb(const char* key) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, std::strlen(key)) == 0)
            kb = std::strtol(line + std::strlen(key), nullptr, 10);
    std::fclose(f);
    return kb;
}
bool ResetPeak() {
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

void BM_IsoImport100k(benchmark::State& state) {
    const std::string& iso = Program();
    for (auto _ : state) {
        iso::ImportResult r = Import(iso);
        if (!r.ok()) {
            state.SkipWithError(r.message.c_str());
            break;
        }
        const std::string text = ProgramText(std::move(r));
        benchmark::DoNotOptimize(text.data());
    }
    SetLineRate(state);
    // The memory one import takes at its peak (up to the program text), against its output.
    if (ResetPeak()) {
        const long before = StatusKb("VmRSS:");
        {
            const std::string text = ProgramText(Import(iso));
            benchmark::DoNotOptimize(text.data());
        }
        const double peakBytes = static_cast<double>(StatusKb("VmHWM:") - before) * 1024.0;
        state.counters["import_peak_MB"] = peakBytes / 1e6;
        state.counters["import_peak_per_output"] = peakBytes / static_cast<double>(OutputText().size());
    }
}
BENCHMARK(BM_IsoImport100k)->Unit(benchmark::kMillisecond);

// The same import through its code file, read into the program text afterwards: the same
// output bytes.
void BM_IsoImport100kThroughCodeFile(benchmark::State& state) {
    const std::string& iso = Program();
    iso::FixedAnswer yes(true);
    const iso::ImportParamTexts params{"1000", "1", "100"};
    for (auto _ : state) {
        const iso::ImportResult r = iso::ImportIsoText(iso, params, yes);
        std::string text(kHeaderLine);
        AppendIsoCodeFile(r.codeFile, text);
        benchmark::DoNotOptimize(text.data());
    }
    SetLineRate(state);
}
BENCHMARK(BM_IsoImport100kThroughCodeFile)->Unit(benchmark::kMillisecond);

// Same-run baseline: one plain pass over the program text the import produces.
void BM_IsoImport100kOutputBaseline(benchmark::State& state) {
    const std::string& text = OutputText();
    for (auto _ : state) benchmark::DoNotOptimize(bench::SumBytes(text));
    SetLineRate(state);
}
BENCHMARK(BM_IsoImport100kOutputBaseline)->Unit(benchmark::kMillisecond);

// One plain pass over the ISO text.
void BM_IsoImport100kBaseline(benchmark::State& state) {
    const std::string& text = Program();
    for (auto _ : state) benchmark::DoNotOptimize(bench::SumBytes(text));
    SetLineRate(state);
}
BENCHMARK(BM_IsoImport100kBaseline)->Unit(benchmark::kMillisecond);

// A small feed step (J = 0.17: s = 1.02, K = 1): short blocks at 99000 between blocks at 600
// must accelerate and brake within themselves; their cruise level is lowered one feed step at
// a time, some 96,000 rounds per block, each with a braking and an acceleration trial. The
// planner alone, in blocks per second.
void BM_IsoPlannerSmallFeedStep(benchmark::State& state) {
    std::string program;
    for (int i = 0; i < 20; ++i) program += i % 2 ? "G01X+000900Y+000300F0799\r\n" : "G01X+000900F0560\r\n";
    const auto list = iso::ReadRecords(program);
    const iso::StepParams steps{((0.17 * 0.6) * 0.01) * 100, 1};
    std::string out;
    for (auto _ : state) {
        out.clear();
        benchmark::DoNotOptimize(iso::PlanBlocks(*list, steps, out));
    }
    state.counters["blocks_per_s"] = benchmark::Counter(20, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_IsoPlannerSmallFeedStep)->Unit(benchmark::kMillisecond);

}  // namespace
