// The text view's line operations and the sign change on a program of 1,000,000 blocks
// (about 70 MB), beside the baseline: one plain pass that sums every byte of the same text.
// Each operation, renumbering included, should take a small multiple of that pass.
#include "bench/bench_common.h"
#include "core/document/line_ops.h"
#include "core/document/sign_change.h"
#include "core/document/undo_stack.h"
#include "core/formats/program_text.h"

namespace vb = vektrum::bench;
using vektrum::AxisSet;
using vektrum::Caret;

namespace {

constexpr std::size_t kBlocks = 1'000'000;

std::string& Program() {
    static std::string text = vb::GenerateProgram(kBlocks, AxisSet::Five);
    return text;
}

// The caret in the middle of the program, at the start of a block line.
Caret Middle() { return Caret{vektrum::kHeaderLine.size() + kBlocks / 2 * vektrum::kBlockLineLength}; }

std::string NewLine() {
    std::string l(vektrum::kDefaultBlockLine);
    l.replace(0, 8, 8, ' ');
    return l + "\r\n";
}

void BM_LineOps_Baseline_SumText(benchmark::State& state) {
    const std::string& t = Program();
    for (auto _ : state) benchmark::DoNotOptimize(vb::SumBytes(t));
    vb::SetBytes(state, t.size());
}

void BM_InsertLine(benchmark::State& state) {
    std::string& t = Program();
    const std::string line = NewLine();
    for (auto _ : state) {
        benchmark::DoNotOptimize(vektrum::InsertLine(t, Middle(), line));
        state.PauseTiming();
        t.erase(Middle().offset, line.size());
        state.ResumeTiming();
    }
    vb::SetBytes(state, t.size());
}

void BM_DeleteLine(benchmark::State& state) {
    std::string& t = Program();
    for (auto _ : state) {
        state.PauseTiming();
        const std::string removed = t.substr(Middle().offset, vektrum::kBlockLineLength);
        state.ResumeTiming();
        benchmark::DoNotOptimize(vektrum::DeleteLine(t, Middle()));
        state.PauseTiming();
        t.insert(Middle().offset, removed);
        state.ResumeTiming();
    }
    vb::SetBytes(state, t.size());
}

void BM_ReplaceLine(benchmark::State& state) {
    std::string& t = Program();
    const std::string line = NewLine();
    for (auto _ : state) benchmark::DoNotOptimize(vektrum::ReplaceLine(t, Middle(), line));
    vb::SetBytes(state, t.size());
}

void BM_RenumberLines(benchmark::State& state) {
    std::string& t = Program();
    for (auto _ : state) benchmark::DoNotOptimize(vektrum::RenumberLines(t, Middle()));
    vb::SetBytes(state, t.size());
}

void BM_ChangeSigns(benchmark::State& state) {
    std::string& t = Program();
    const vektrum::SignFlags all{true, true, true, true, true};
    for (auto _ : state) benchmark::DoNotOptimize(vektrum::ChangeSigns(t, all, AxisSet::Five));
    vb::SetBytes(state, t.size());
}

// Undo (or redo) of an insert in the middle: the replacement taken back and the renumbering
// recomputed; the other direction runs untimed in between.
void UndoRedoInsert(benchmark::State& state, bool timeUndo) {
    std::string& t = Program();
    const std::string line = NewLine();
    vektrum::UndoStack undo;
    undo.RunLineOp(t, Middle(), [&](std::string& s, vektrum::Numbering n) {
        return vektrum::InsertLine(s, Middle(), line, n);
    });
    for (auto _ : state) {
        if (!timeUndo) state.PauseTiming();
        benchmark::DoNotOptimize(undo.Undo(t));
        if (!timeUndo) state.ResumeTiming();
        if (timeUndo) state.PauseTiming();
        benchmark::DoNotOptimize(undo.Redo(t));
        if (timeUndo) state.ResumeTiming();
    }
    undo.Undo(t);
    vb::SetBytes(state, t.size());
}
void BM_UndoInsert(benchmark::State& state) { UndoRedoInsert(state, true); }
void BM_RedoInsert(benchmark::State& state) { UndoRedoInsert(state, false); }

}  // namespace

BENCHMARK(BM_LineOps_Baseline_SumText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenumberLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeSigns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoInsert)->Unit(benchmark::kMillisecond);
