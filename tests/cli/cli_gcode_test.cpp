// vektrum-cli import-gcode, run in-process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_test_util.h"

namespace {

using namespace cli_test;

// Joins a sample name to the VEKTRUM_SAMPLES folder, in the same way Data does for the test data
// folder.
std::string Sample(const std::string& name) { return std::string(VEKTRUM_SAMPLES) + "/" + name; }

// A machine of 0.01 mm units whose feeds stay below one feed step: no acceleration profiles,
// so every converted move is one frame.
const std::vector<std::string> kConversion = {"--units-per-mm", "100", "--rapid-feed", "500",
                                              "--chord-tol",    "0.05"};
// Import limits used by every test here. The ISO tests show that a --max-jump of 1000 is refused,
// while 999 passes.
const std::vector<std::string> kImport = {"--max-freq", "1000", "--brake-time", "1", "--max-jump", "999"};

// Builds an import-gcode command line in a fixed order: the command, the conversion options, the
// import options, then the extra arguments. The extra arguments carry the output options and the
// program path.
std::vector<std::string> Gcode(std::vector<std::string> extra,
                               const std::vector<std::string>& import = kImport) {
    std::vector<std::string> a = {"import-gcode"};
    a.insert(a.end(), kConversion.begin(), kConversion.end());
    a.insert(a.end(), import.begin(), import.end());
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

class CliGcode : public testing::Test {
protected:
    // Writes the program in binary so its line ends stay as given. The stream is a temporary, so
    // it is closed and flushed at the end of the statement, before the path is returned.
    std::string Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return dir_ / name;
    }
    TempDir dir_;
};

// The program text printed by import-gcode must match byte for byte what import-iso makes of the
// ISO file that import-gcode wrote with --iso, using the same limits. The size check keeps two
// empty outputs from passing.
TEST_F(CliGcode, SameProgramTextAsImportIsoOfItsIsoOutput) {
    for (const char* sample : {"pocket_arcs.ngc", "contour_inch.ngc"}) {
        SCOPED_TRACE(sample);
        const Result g = RunCli(Gcode({"--iso", dir_ / "out.iso", Sample(sample)}));
        ASSERT_EQ(g.status, 0) << g.err;
        EXPECT_GT(g.out.size(), 200u);

        std::vector<std::string> iso = {"import-iso"};
        iso.insert(iso.end(), kImport.begin(), kImport.end());
        iso.push_back(dir_ / "out.iso");
        const Result i = RunCli(iso);
        ASSERT_EQ(i.status, 0) << i.err;
        EXPECT_EQ(g.out, i.out);
    }
}

TEST_F(CliGcode, WarningsGoToStandardErrorOnce) {
    const Result r = RunCli(Gcode({Write("p.ngc", "S1000 M3\nG1 X1 F100\nS2000\nM30\n")}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "Предупреждение: S — обороты шпинделя, пропущено (строк: 2, первая 1)\n"
              "Предупреждение: M3 — включение шпинделя, пропущено (строка 1)\n");
    EXPECT_NE(r.out.find("+0100"), std::string::npos);
}

TEST_F(CliGcode, RefusedConversionWritesNothing) {
    const Result r = RunCli(
        Gcode({"--iso", dir_ / "out.iso", "-o", dir_ / "out.tnc", Write("p.ngc", "G1 X1 F100\nG41 X2\n")}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Строка 2: коррекция на радиус инструмента (G41/G42) не поддерживается.\n");
    EXPECT_TRUE(r.out.empty());
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.iso"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.tnc"));
}

TEST_F(CliGcode, IsoOutputIsWrittenWhenTheImportRefuses) {
    // 0.05 mm at 100 mm/min: 33 frames a second, more than the machine's 20.
    const std::string program = Write("p.ngc", "G1 X0.05 F100\n");
    const Result r = RunCli(Gcode({"--iso", dir_ / "out.iso", program}));
    // The ISO file must hold the single converted frame even though the import refuses the program
    // and the status is 1.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("20"), std::string::npos);
    EXPECT_EQ(Slurp(dir_ / "out.iso"), "G01X+000005F0610\r\n");
}

TEST_F(CliGcode, MissingFileFails) {
    const Result r = RunCli(Gcode({dir_ / "none.ngc"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Не могу открыть файл"), std::string::npos);
}

// Every case must end in status 2 with nothing on stdout. The first three cases spell out the
// command line in full because Gcode always adds all of kConversion.
TEST_F(CliGcode, UsageErrors) {
    const std::string program = Write("p.ngc", "G1 X1 F100\n");
    const struct {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"no chord tolerance",
         {"import-gcode", "--units-per-mm", "100", "--rapid-feed", "500", "--max-freq", "1000",
          "--brake-time", "1", "--max-jump", "999", program}},
        {"not a number",
         {"import-gcode", "--units-per-mm", "1OO", "--rapid-feed", "500", "--chord-tol", "0.05", "--max-freq",
          "1000", "--brake-time", "1", "--max-jump", "999", program}},
        {"out of bounds",
         {"import-gcode", "--units-per-mm", "100", "--rapid-feed", "500", "--chord-tol", "0", "--max-freq",
          "1000", "--brake-time", "1", "--max-jump", "999", program}},
        {"two files", Gcode({program, program})},
        {"no file", Gcode({})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = RunCli(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty());
    }
}

}  // namespace
