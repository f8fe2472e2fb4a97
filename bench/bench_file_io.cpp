// Whole files in and out with the largest program (1,000,000 blocks, 70 MB), beside the same
// run's plain pass over the same bytes. The file lives in the temporary folder, so reading is
// from the page cache; writing includes the flush to the disk that a save makes.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bench/bench_common.h"
#include "core/formats/cp1251.h"
#include "core/formats/file_io.h"

namespace vb = vektrum::bench;

namespace {

const std::string& Program() {
    static const std::string t = vb::GenerateProgram(1'000'000, vektrum::AxisSet::Five);
    return t;
}

// A file holding the program, removed when the benchmarks end.
class ProgramFile {
public:
    ProgramFile() {
        const char* dir = std::getenv("TMPDIR");
        path_ = std::string(dir && *dir ? dir : "/tmp") + "/vektrum-bench-XXXXXX";
        const int fd = ::mkstemp(path_.data());
        if (fd >= 0) ::close(fd);
        vektrum::WriteFileAtomically(path_, Program());
    }
    ~ProgramFile() { ::unlink(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

const ProgramFile& File() {
    static const ProgramFile f;
    return f;
}

void BM_Baseline_SumProgram(benchmark::State& state) {
    const std::string& t = Program();
    for (auto _ : state) benchmark::DoNotOptimize(vb::SumBytes(t));
    vb::SetBytes(state, t.size());
}

void BM_ReadWholeFile(benchmark::State& state) {
    const std::string& path = File().path();
    for (auto _ : state) {
        auto r = vektrum::ReadWholeFile(path);
        if (!r.ok()) state.SkipWithError("cannot read the program file");
        benchmark::DoNotOptimize(r);
    }
    vb::SetBytes(state, Program().size());
}

void BM_WriteFileAtomically(benchmark::State& state) {
    const std::string& path = File().path();
    for (auto _ : state) {
        if (vektrum::WriteFileAtomically(path, Program()) != vektrum::FileError::None)
            state.SkipWithError("cannot write the program file");
    }
    vb::SetBytes(state, Program().size());
}

void BM_Cp1251ToUtf8(benchmark::State& state) {
    const std::string& t = Program();
    for (auto _ : state) benchmark::DoNotOptimize(vektrum::Cp1251ToUtf8(t));
    vb::SetBytes(state, t.size());
}

}  // namespace

BENCHMARK(BM_Baseline_SumProgram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWholeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFileAtomically)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cp1251ToUtf8)->Unit(benchmark::kMillisecond);
