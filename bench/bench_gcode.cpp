// G-code conversion throughput: a generated 3D finishing pass (short moves on three axes, a
// small arc now and then, feed changes) converted into motion records, beside the same-run
// baseline over the same text.
#include <cstdio>
#include <string>

#include "bench_common.h"
#include "core/formats/pieces.h"
#include "core/iso/gcode_convert.h"

namespace {

using namespace vektrum;

// `lines` lines of a raster finishing pass in millimetres with three decimals: steps of
// 0.05-0.5 mm along X with the surface's Z, a step over in Y at each row's end, a 1 mm arc
// every 64 lines, the feed changed every 1000 lines.
std::string GenerateFinishingPass(std::size_t lines) {
    std::uint32_t r = 7;
    auto next = [&r](std::uint32_t n) { return r = r * 1103515245u + 12345u, (r >> 8) % n; };
    std::string t = "%\r\nO0001 (FINISH)\r\nG90 G17 G21 G94\r\nG0 X0 Y0 Z5\r\nG1 Z0 F800\r\n";
    t.reserve(lines * 36);
    char buf[96];
    long x = 0, y = 0, z = 0;  // thousandths of a mm
    int dir = 1;
    for (std::size_t i = 0; i < lines; ++i) {
        int n = std::snprintf(buf, sizeof buf, "N%zu ", i + 10);
        if (i % 64 == 63) {
            x += dir * 1000;
            n += std::snprintf(buf + n, sizeof buf - n, "G%d X%.3f Y%.3f R0.5\r\n", dir > 0 ? 2 : 3,
                               x / 1000.0, y / 1000.0);
        } else {
            x += dir * static_cast<long>(50 + next(450));
            z += static_cast<long>(next(201)) - 100;
            if (x > 200000 || x < 0) {
                dir = -dir;
                y += 300;
            }
            n += std::snprintf(buf + n, sizeof buf - n, "G1 X%.3f Y%.3f Z%.3f", x / 1000.0, y / 1000.0,
                               z / 1000.0);
            if (i % 1000 == 999) n += std::snprintf(buf + n, sizeof buf - n, " F%u", 600 + next(1400));
            std::snprintf(buf + n, sizeof buf - n, "\r\n");
        }
        t += buf;
    }
    t += "M30\r\n%\r\n";
    return t;
}

const std::string& Program() {
    static const std::string p = GenerateFinishingPass(500000);
    return p;
}

void BM_GcodeConvert500k(benchmark::State& state) {
    const std::string& text = Program();
    const iso::GcodeParams params{100, 3000, 0.01};
    std::size_t records = 0;
    for (auto _ : state) {
        const iso::GcodeConversion c = iso::ConvertGcode(text, params);
        if (!c.ok) {
            state.SkipWithError(c.message.c_str());
            break;
        }
        records = c.records.size();
        benchmark::DoNotOptimize(c.records.data());
    }
    state.counters["record_bytes"] = static_cast<double>(records);
    bench::SetBytes(state, text.size());
}
// The conversion runs on several threads: its "Time" column (real time) is its figure; the
// CPU column counts the calling thread's piece only.
BENCHMARK(BM_GcodeConvert500k)->Unit(benchmark::kMillisecond);

// The same conversion kept on one thread: the work of all pieces together.
void BM_GcodeConvert500kOneThread(benchmark::State& state) {
    detail::SetMaxPieces(1);
    BM_GcodeConvert500k(state);
    detail::SetMaxPieces(0);
}
BENCHMARK(BM_GcodeConvert500kOneThread)->Unit(benchmark::kMillisecond);

// Same-run baseline: one plain pass over the same G-code text.
void BM_GcodeConvert500kBaseline(benchmark::State& state) {
    const std::string& text = Program();
    for (auto _ : state) benchmark::DoNotOptimize(bench::SumBytes(text));
    bench::SetBytes(state, text.size());
}
BENCHMARK(BM_GcodeConvert500kBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
