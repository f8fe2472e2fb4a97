// vektrum-cli import-iso, run in-process.
#include "cli_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using namespace cli_test;

// Forwards to RunCli, taking the terminal flag before the input text.
Result RunIso(const std::vector<std::string>& args, bool terminal = false, const std::string& input = "") {
    return RunCli(args, input, terminal);
}

// The ISO import's fixtures live with its core tests.
std::string IsoData(const std::string& name) { return std::string(VEKTRUM_ISO_DATA) + "/" + name; }

// Each test gets its own folder with a TMPDIR inside it. TearDown fails the test if the command
// left anything in that TMPDIR, then restores the TMPDIR the test started with.
class CliIso : public testing::Test {
protected:
    void SetUp() override {
        // Records whether TMPDIR was set and its value, so that TearDown can either restore it or
        // unset it.
        if (const char* old = std::getenv("TMPDIR")) oldTmp_ = old, hadTmp_ = true;
        char tmpl[] = "/tmp/vektrum-cli-iso-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        fs::create_directory(dir_ / "tmp");
        ::setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
    }
    void TearDown() override {
        // This check must run before remove_all, which would otherwise hide a leftover temporary
        // file.
        EXPECT_TRUE(fs::is_empty(dir_ / "tmp")) << "a temporary file was left behind";
        if (hadTmp_) ::setenv("TMPDIR", oldTmp_.c_str(), 1);
        else ::unsetenv("TMPDIR");
        fs::remove_all(dir_);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }

    fs::path dir_;
    std::string oldTmp_;
    bool hadTmp_ = false;
};

const std::vector<std::string> kParams = {"--max-freq", "1000", "--brake-time", "1", "--max-jump", "100"};

std::vector<std::string> Args(std::vector<std::string> extra) {
    std::vector<std::string> a = {"import-iso"};
    a.insert(a.end(), kParams.begin(), kParams.end());
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

// The same conversion is run to stdout and with -o and --trace. Both program texts must equal the
// stored demo.tnc, and with -o nothing may reach stdout.
TEST_F(CliIso, DemoProgramTextAndTrace) {
    const Result toStdout = RunIso(Args({IsoData("demo.iso")}));
    EXPECT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, Slurp(IsoData("demo.tnc")));
    EXPECT_TRUE(toStdout.err.empty());

    const Result toFile = RunIso(Args({"--trace", Path("trace.txt"), "-o", Path("out.tnc"), IsoData("demo.iso")}));
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_TRUE(toFile.out.empty());
    EXPECT_EQ(Slurp(Path("out.tnc")), Slurp(IsoData("demo.tnc")));
    EXPECT_EQ(Slurp(Path("trace.txt")), Slurp(IsoData("demo_trace.txt")));
}

// With TMPDIR pointing at a folder that does not exist, writing both the output and the trace must
// still succeed.
TEST_F(CliIso, NeedsNoTemporaryDirectory) {
    ::setenv("TMPDIR", "/nonexistent/dir", 1);
    const Result r = RunIso(Args({"--trace", Path("trace.txt"), "-o", Path("out.tnc"), IsoData("demo.iso")}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Slurp(Path("out.tnc")), Slurp(IsoData("demo.tnc")));
    EXPECT_EQ(Slurp(Path("trace.txt")), Slurp(IsoData("demo_trace.txt")));
}

// An empty ISO file is not an error: the result is the header line alone with its CR LF.
TEST_F(CliIso, EmptyProgramGivesTheHeaderAlone) {
    const Result r = RunIso(Args({Write("empty.iso", "")}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "          X       Y       Z       A       B    +/-    f    p   k\r\n");
}

TEST_F(CliIso, MaximumFrequencyQuestion) {
    // A dwell of 0.1 s: block frequency 10, above A = 1.
    const std::string iso = Write("dwell.iso", "G04X+000010\r\n");
    const std::vector<std::string> low = {"import-iso", "--max-freq", "1", "--brake-time", "1", "--max-jump", "0.5", iso};
    const std::string question =
        "Программа обнаружила, что в одном из кадров частота кадра превышает\n"
        "введенное значения для максимальной частоты. Продолжить?";

    const Result no = RunIso(low);  // not a terminal, no --yes: No
    EXPECT_EQ(no.status, 1);
    EXPECT_NE(no.err.find(question), std::string::npos) << no.err;
    EXPECT_TRUE(no.out.empty());

    // --yes goes right after the command name, before the import options.
    std::vector<std::string> withYes = low;
    withYes.insert(withYes.begin() + 1, "--yes");
    const Result yes = RunIso(withYes);
    EXPECT_EQ(yes.status, 0) << yes.err;
    EXPECT_NE(yes.out.find("+0000   +0000   +0000   +0000           00   010   0   9   K\r\n"), std::string::npos);

    // On a terminal the question goes to the prompt stream and the answer is read from input. "y"
    // gives the same text as --yes, while "n" gives status 1.
    const Result askedYes = RunIso(low, true, "y\n");
    EXPECT_EQ(askedYes.status, 0);
    EXPECT_NE(askedYes.prompt.find(question), std::string::npos);
    EXPECT_EQ(askedYes.out, yes.out);
    const Result askedNo = RunIso(low, true, "n\n");
    EXPECT_EQ(askedNo.status, 1);
}

// Rows with status 2 are usage errors, and their empty err skips the stderr check. Every row must
// leave stdout empty. A --max-jump of 1000 is refused as the third parameter, and --axes is not an
// option of import-iso.
TEST_F(CliIso, FailuresAndUsage) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string err;
    } rows[] = {
        {"bad_third_parameter", {"import-iso", "--max-freq", "1000", "--brake-time", "1", "--max-jump", "1000", IsoData("demo.iso")},
         1, "Неверно введен третий параметр.\n"},
        {"missing_file", Args({Path("none.iso")}), 1, "Не могу открыть файл '" + Path("none.iso") + "'.\n"},
        {"invalid_feed", Args({Write("feed.iso", "G01X+000100F0112\r\n")}), 1,
         "Программа обнаружила неверную запись скорости подачи.\nПреобразование прервано.\n"},
        {"missing_parameter", {"import-iso", "--max-freq", "1000", "--brake-time", "1", IsoData("demo.iso")}, 2, ""},
        {"two_files", Args({IsoData("demo.iso"), IsoData("demo.iso")}), 2, ""},
        {"unknown_option", Args({"--axes", "4", IsoData("demo.iso")}), 2, ""},
    };
    for (const Row& r : rows) {
        const Result res = RunIso(r.args);
        EXPECT_EQ(res.status, r.status) << r.name;
        if (!r.err.empty()) {
            EXPECT_EQ(res.err, r.err) << r.name;
        }
        EXPECT_TRUE(res.out.empty()) << r.name;
    }
}

}  // namespace
