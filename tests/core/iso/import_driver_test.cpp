/*
 * Tests for the ISO import, which turns an ISO program, given as a file path to ImportIso or as
 * bytes to ImportIsoText, plus three parameter texts, into a code file or program text. A question
 * object is asked whether to go on past a block above the first parameter's frequency, and an
 * optional progress object can cancel the run. The IsoImport fixture points TMPDIR at a fresh
 * directory so tests can check that no temporary file is ever left there. Outputs are checked
 * against reference data files, against the stage-by-stage ImportThroughText chain, and between
 * the code file and program text outputs, and parameter parsing and bounds are checked directly.
 */
#include "core/iso/import_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/formats/code_file.h"
#include "core/formats/program_text.h"
#include "core/iso/import_params.h"
#include "core/iso/iso_code_writer.h"
#include "core/iso/planner.h"
#include "core/iso/records.h"
#include "core/iso/splitter.h"
#include "tests/core/iso/import_through_text.h"

namespace {

namespace fs = std::filesystem;
using namespace vektrum;
using namespace vektrum::iso;
using vektrum::test::CountingAnswer;
using vektrum::test::ImportThroughText;

// The directory comes from the VEKTRUM_TEST_DATA macro; the path is not checked for existence
// here.
std::string Data(const std::string& name) { return std::string(VEKTRUM_TEST_DATA) + "/" + name; }

// Reads the whole file as raw bytes, with no line-end translation; a file that cannot be opened
// gives an empty string, which then fails the comparisons that use it.
std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Points TMPDIR at a fresh directory for the test and restores it afterwards.
class IsoImport : public testing::Test {
protected:
    // Whether TMPDIR was set at all is kept apart from its value, so TearDown can unset it again
    // rather than set it to an empty string.
    void SetUp() override {
        const char* old = std::getenv("TMPDIR");
        if (old) oldTmp_ = old;
        hadTmp_ = old != nullptr;
        // A writable array is needed because mkdtemp replaces the trailing X's in place with the
        // name it creates.
        char tmpl[] = "/tmp/vektrum-iso-test-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        // TMPDIR points at a subdirectory, so the input files that Write puts in dir_ never count
        // as temporary leftovers.
        tmp_ = dir_ / "tmp";
        fs::create_directory(tmp_);
        ::setenv("TMPDIR", tmp_.c_str(), 1);
    }
    // Restores TMPDIR before deleting the directory it pointed at.
    void TearDown() override {
        if (hadTmp_) ::setenv("TMPDIR", oldTmp_.c_str(), 1);
        else ::unsetenv("TMPDIR");
        fs::remove_all(dir_);
    }

    // Inputs go into dir_, beside the temporary directory and not inside it; the returned path is
    // what ImportIso takes.
    std::string Write(const std::string& name, std::string_view bytes) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }
    // Lists only the direct entries of the temporary directory; an empty result means the import
    // left nothing behind.
    std::vector<std::string> TempFilesLeft() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(tmp_)) names.push_back(e.path().filename().string());
        return names;
    }

    fs::path dir_, tmp_;
    std::string oldTmp_;
    bool hadTmp_ = false;
};

// Frequency, brake and jump parameters as texts; DerivedValuesAndBounds shows what they derive to
// (n 9, k 12, step 0.120 s).
const ImportParamTexts kExample{"1000", "1", "100"};

// The {true} option asks for the trace; without it the trace stays empty but the code is
// byte-for-byte the same.
TEST_F(IsoImport, DemoProgramGivesTheWorkedOutTextAndTrace) {
    FixedAnswer yes(true);
    const ImportResult r = ImportIso(Data("demo.iso"), kExample, yes, {true});
    ASSERT_TRUE(r.ok()) << r.message;
    // The reference .tnc text starts with kHeaderLine, so the header is joined in front of the
    // lines read back from the code file.
    const std::string text = std::string(kHeaderLine) + ReadIsoCodeFile(std::string_view(r.codeFile)).lines;
    EXPECT_EQ(text, Slurp(Data("demo.tnc")));
    EXPECT_EQ(r.trace, Slurp(Data("demo_trace.txt")));
    // The trace only when asked for; the same code either way, and from the bytes too.
    const ImportResult quiet = ImportIsoText(Slurp(Data("demo.iso")), kExample, yes);
    EXPECT_TRUE(quiet.trace.empty());
    EXPECT_EQ(quiet.codeFile, r.codeFile);
    EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(IsoImport, TextInMemoryImportsLikeTheFile) {
    FixedAnswer yes(true);
    const ImportResult r = ImportIsoText(Slurp(Data("demo.iso")), kExample, yes, {true});
    ASSERT_TRUE(r.ok()) << r.message;
    const std::string text = std::string(kHeaderLine) + ReadIsoCodeFile(std::string_view(r.codeFile)).lines;
    EXPECT_EQ(text, Slurp(Data("demo.tnc")));
    EXPECT_EQ(r.trace, Slurp(Data("demo_trace.txt")));
}

TEST_F(IsoImport, WritesNoFileAtAnyMoment) {
    // The question comes while all three stages are at work.
    class Inspect final : public ImportQuestions {
    public:
        explicit Inspect(const fs::path& dir) : dir_(dir) {}
        // Checks at the moment of the question that nothing has been written to the temporary
        // directory, so a stage that wrote an intermediate file would fail here.
        bool ContinueAboveMaxFrequency(std::string_view) override {
            ++asked;
            EXPECT_TRUE(fs::is_empty(dir_));
            return answer;
        }
        int asked = 0;
        bool answer = true;

    private:
        fs::path dir_;
    };
    // A dwell of 0.1 s: block frequency 10, above A = 1.
    const std::string iso = Write("p.iso", "G04X+000010\r\n");
    Inspect inspect(tmp_);
    // A = 1 with the 10 Hz dwell block makes the import ask exactly once; a true answer lets it
    // finish.
    ImportResult r = ImportIso(iso, {"1", "1", "0.5"}, inspect, {true});
    EXPECT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(inspect.asked, 1);
    inspect.answer = false;
    r = ImportIso(iso, {"1", "1", "0.5"}, inspect);
    // A declined question is its own failure kind with no message, unlike the errors in Failures.
    EXPECT_EQ(r.failure, ImportFailure::Declined);
    EXPECT_TRUE(r.message.empty());
    EXPECT_TRUE(TempFilesLeft().empty());
    EXPECT_EQ(Slurp(iso), "G04X+000010\r\n");  // only read
    // A temporary directory that does not exist is no obstacle.
    ::setenv("TMPDIR", "/nonexistent/dir", 1);
    FixedAnswer yes(true);
    // The import still succeeds, trace included, with an unusable TMPDIR, because nothing goes
    // through temporary files.
    r = ImportIso(Write("q.iso", "G01X+001000F0618\r\n"), kExample, yes, {true});
    EXPECT_TRUE(r.ok()) << r.message;
    EXPECT_FALSE(r.trace.empty());
}

// Each row gives the exact failure kind and user message; codeFile must stay empty on every
// failure.
TEST_F(IsoImport, Failures) {
    const std::string good = Write("good.iso", "G01X+001000F0618\r\n");
    // A line of a thousand bytes is longer than any ISO line the import accepts.
    const std::string longLine = Write("long.iso", std::string(1000, 'N') + "\r\n");
    struct Row {
        const char* name;
        std::string path;
        ImportParamTexts params;
        ImportFailure failure;
        std::string message;
    } rows[] = {
        {"missing_file", (dir_ / "none.iso").string(), {"x", "x", "x"}, ImportFailure::CannotOpenIso,
         "Не могу открыть файл '" + (dir_ / "none.iso").string() + "'."},
        {"directory", dir_.string(), kExample, ImportFailure::CannotOpenIso,
         "Не могу открыть файл '" + dir_.string() + "': это не файл, а папка, канал или устройство."},
        {"line_too_long_before_parameters", longLine, {"x", "x", "x"}, ImportFailure::NotIsoProgram,
         "Файл '" + longLine + "' не является программой в коде ISO."},
        {"first_not_a_number", good, {"abc", "1", "100"}, ImportFailure::MaxFrequency, "Неверно введен первый параметр."},
        {"first_above", good, {"8333.5", "1", "100"}, ImportFailure::MaxFrequency, "Неверно введен первый параметр."},
        {"second_below", good, {"1000", "0.09", "100"}, ImportFailure::BrakeTime, "Неверно введен второй параметр."},
        {"third_above_first", good, {"1000", "1", "1001"}, ImportFailure::MaxJump, "Неверно введен третий параметр."},
        {"third_equal_to_first", good, {"1000", "1", "1000"}, ImportFailure::MaxJump, "Неверно введен третий параметр."},
        {"feed_word_invalid", Write("feed.iso", "G01X+000100F0212\r\n"), kExample, ImportFailure::InvalidFeed,
         "Программа обнаружила неверную запись скорости подачи.\r\nПреобразование прервано."},
        {"frequency_above_20", Write("short.iso", "G01X+000003F0618\r\n"), kExample, ImportFailure::FrequencyAbove20,
         "Программа обнаружила, что после преобразования программы, в одном из кадров\r\nчастота кадра превышает "
         "значение 20, что недотустимо. Для нормального\r\nпреобразования измените входные параметры."},
    };
    FixedAnswer yes(true);
    for (const Row& row : rows) {
        const ImportResult r = ImportIso(row.path, row.params, yes);
        EXPECT_EQ(r.failure, row.failure) << row.name;
        EXPECT_EQ(r.message, row.message) << row.name;
        EXPECT_TRUE(r.codeFile.empty()) << row.name;
    }
    // With bytes and no path, the same failure is reported without a file name.
    EXPECT_EQ(ImportIsoText(std::string(1000, 'N'), kExample, yes).message,
              "Файл не является программой в коде ISO.");
}

TEST_F(IsoImport, EmptyProgramAndUnterminatedLastLine) {
    FixedAnswer yes(true);
    ImportResult r = ImportIso(Write("empty.iso", ""), kExample, yes);
    ASSERT_TRUE(r.ok());
    // An empty program still gives one byte, the leading 0x10.
    EXPECT_EQ(r.codeFile, "\x10");
    // The last line has no line feed: read but not converted.
    r = ImportIso(Write("last.iso", "G01X+000600F0612\r\nX+000600"), kExample, yes);
    ASSERT_TRUE(r.ok());
    // One leading byte plus 24 bytes per step: 1 + 3 * 24 = 73 bytes.
    EXPECT_EQ(r.codeFile.size(), 1u + 3 * 24);  // the first block's three profile steps only
}

// Progress must never go back, must end at exactly 1.0 and must be reported at least three times;
// a false return cancels with no message and no code.
TEST(IsoImportProgress, RunsFromZeroToOneAndCancels) {
    class Watch final : public ImportProgress {
    public:
        bool Continue(double done) override {
            EXPECT_GE(done, last);
            last = done;
            ++calls;
            return calls < stopAt;
        }
        double last = 0;
        int calls = 0, stopAt = 1 << 30;
    };
    std::string iso;
    // 5000 alternating lines give enough work for several progress reports.
    for (int i = 0; i < 5000; ++i) iso += i % 2 ? "G01X+001200F0618\r\n" : "G01X+000900Y+000040F0612\r\n";
    FixedAnswer yes(true);
    Watch all;
    ImportResult r = ImportIsoText(iso, kExample, yes, {false, &all});
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(all.last, 1.0);
    EXPECT_GE(all.calls, 3);
    Watch stop;
    // Continue returns false on its second call, so the import is stopped early.
    stop.stopAt = 2;
    r = ImportIsoText(iso, kExample, yes, {true, &stop});
    EXPECT_EQ(r.failure, ImportFailure::Cancelled);
    EXPECT_TRUE(r.message.empty());
    EXPECT_TRUE(r.codeFile.empty());
}

// The stages chained through the text of their intermediate files, each file read back
// whole, as the import ran them over temporary files.


// Programs with words of every shape: short and overlong coordinates, letters and trace words
// inside words, modal G, dwells, feeds valid and not, comments, NUL bytes, long moves.
std::string RandomProgram(std::mt19937& rng) {
    // The "\0Input" entry starts with a NUL, so its length is given as 6 at the append, because
    // strlen would give 0.
    static const char* const kWords[] = {
        "G01",   "G04",   "G00",    "G1",       "G",        "X+001000", "X-000200",  "X+025000", "X-120000",
        "X12.5", "X",     "X+0003", "Y+000300", "Y-004000", "Y+5",      "Y-0000200", "Z-000040", "Z+030000",
        "Z",     "F0612", "F0560",  "F0630",    "F0350",    "F4618",    "F0000",     "F 612",    "F0212",
        "F06",   "F0",    "N10",    " ",        " ",        " ",        "(Input)",   "(X1G2)",   "\r",
        "M3",    "GX",    "FX+1",   "IO",       "Output",   "\0Input",  "XF0612Y",
    };
    std::string t;
    // One to 25 lines of up to five words each; words are joined with no blank unless a blank word
    // is drawn.
    const int lines = 1 + static_cast<int>(rng() % 25);
    for (int l = 0; l < lines; ++l) {
        const int words = static_cast<int>(rng() % 6);
        for (int w = 0; w < words; ++w) {
            const char* word = kWords[rng() % std::size(kWords)];
            t.append(word, word[0] == '\0' ? 6 : std::strlen(word));
        }
        // One line in eight ends with a bare line feed instead of a carriage return and line feed.
        t += rng() % 8 ? "\r\n" : "\n";
    }
    if (rng() % 4 == 0) t += "X+000100";  // unterminated last line
    return t;
}

struct ComparisonRow {
    std::string name;
    std::string iso;
    ImportParamTexts params;
};

// A program long enough for a thousand frames and more: moves up to 99999 units at feeds
// changing from line to line, a dwell now and then.
std::string LongProgram() {
    // Every 37th line, from i = 5, is a dwell; the others are moves, e.g. i = 1 gives
    // "G01X+007919Y+002729F0612", with a minus sign on X when i is a multiple of 3 and feeds
    // cycling through F0606 to F0630.
    std::string t;
    for (int i = 0; i < 400; ++i) {
        char line[64];
        if (i % 37 == 5)
            std::snprintf(line, sizeof line, "G04X+%06d\r\n", 500 + i);
        else
            std::snprintf(line, sizeof line, "G01X%c%06dY+%06dF06%02d\r\n", i % 3 ? '+' : '-',
                          (i * 7919) % 99999, (i * 104729) % 3000, 6 * (1 + i % 5));
        t += line;
    }
    return t;
}

// Hand-written cases first, then 300 random programs; the fixed seed makes the random programs the
// same on every run.
std::vector<ComparisonRow> ComparisonRows() {
    std::vector<ComparisonRow> rows = {
        {"demo", Slurp(Data("demo.iso")), kExample},
        {"short_words_and_letters_inside_words",
         "G1X12.5Y3F0612\r\nX+001000 (X comment)\r\nG04X+000500\r\nN5 G01 X+020000 Y-000030 F0630\r\nY+7\r\n",
         kExample},
        {"invalid_feed_in_a_later_block", "G01X+001000F0612\r\nG01X+002000F0612\r\nG01X+002000F0212\r\n",
         kExample},
        {"invalid_feed_after_a_block_that_asks",
         "G04X+000010\r\nG01X+001000F0612\r\nG01X+002000F0212\r\n",
         {"2", "1", "0.5"}},
        {"invalid_feed_seen_by_the_code_writer_only",
         "G01X+001000F0612\r\nG04X+000100F0912\r\nG01X+000500\r\n", kExample},
        {"frequency_above_20_after_questions",
         "G01X+009000F0630\r\nG01X+000300F0630\r\nG01X+000003\r\n",
         {"2", "1", "0.5"}},
        {"long_moves_split", "G01X+120000Y-000300Z+025000F0630\r\nX-999999\r\n", kExample},
        {"small_feed_step",
         "G01X+000900F0560\r\nG01X+000900Y+000300F0799\r\nG01X+000900F0560\r\n",
         {"8333", "1", "0.17"}},
        {"long_program", LongProgram(), kExample},
    };
    std::mt19937 rng(20261216);
    for (int i = 0; i < 300; ++i)
        rows.push_back({"random_" + std::to_string(i), RandomProgram(rng), kExample});
    return rows;
}

// Each program runs with both answers, and the import's failure, code, trace and number of
// questions must all match the chain over intermediate text.
TEST(IsoImportInMemory, SameOutputsAsThroughTheIntermediateFiles) {
    using Row = ComparisonRow;
    const std::vector<Row> rows = ComparisonRows();
    for (const Row& row : rows) {
        for (bool yes : {true, false}) {
            // Separate counters for each import, so the numbers of questions asked can be
            // compared.
            CountingAnswer oldAnswer(yes), newAnswer(yes);
            const ImportResult old = ImportThroughText(row.iso, row.params, oldAnswer);
            const ImportResult now = ImportIsoText(row.iso, row.params, newAnswer, {true});
            const std::string name = row.name + (yes ? " yes" : " no");
            EXPECT_EQ(now.failure, old.failure) << name;
            EXPECT_EQ(now.codeFile, old.codeFile) << name;
            EXPECT_EQ(now.trace, old.trace) << name;
            EXPECT_EQ(newAnswer.asked, oldAnswer.asked) << name;
            // Without the trace: the same result.
            CountingAnswer quietAnswer(yes);
            // Leaving the trace off must change neither the result nor the questions asked.
            const ImportResult quiet = ImportIsoText(row.iso, row.params, quietAnswer);
            EXPECT_EQ(quiet.failure, old.failure) << name;
            EXPECT_EQ(quiet.codeFile, old.codeFile) << name;
            EXPECT_EQ(quietAnswer.asked, oldAnswer.asked) << name;
        }
    }
}

// The program text formed from the frames as they are made: what the code file reads as.
TEST(IsoImportInMemory, ProgramTextAsTheCodeFileReads) {
    // The program text output must agree with the code file output in everything but where the
    // result goes: codeFile stays empty when text is asked for.
    for (const ComparisonRow& row : ComparisonRows()) {
        for (bool trace : {false, true}) {
            const std::string name = row.name + (trace ? " traced" : "");
            CountingAnswer codeAnswer(true), textAnswer(true);
            const ImportResult code = ImportIsoText(row.iso, row.params, codeAnswer, {trace});
            ImportOptions options{trace};
            options.output = ImportOutput::ProgramText;
            const ImportResult text = ImportIsoText(row.iso, row.params, textAnswer, options);
            EXPECT_EQ(text.failure, code.failure) << name;
            EXPECT_EQ(text.message, code.message) << name;
            EXPECT_EQ(text.trace, code.trace) << name;
            EXPECT_EQ(textAnswer.asked, codeAnswer.asked) << name;
            EXPECT_TRUE(text.codeFile.empty()) << name;
            // On any failure neither output has any content, so there is nothing further to
            // compare.
            if (!code.ok()) {
                EXPECT_TRUE(text.programText.empty()) << name;
                continue;
            }
            const IsoCodeFile read = ReadIsoCodeFile(std::string_view(code.codeFile));
            EXPECT_EQ(text.programText, std::string(kHeaderLine) + read.lines) << name;
            // The block count is the code file's size less the leading byte, over 24 bytes per
            // block: a 73-byte file gives 3.
            EXPECT_EQ(text.blocks, (code.codeFile.size() - 1) / 24) << name;
            EXPECT_EQ(code.blocks, text.blocks) << name;
            // The long program must give more than a thousand blocks, as its builder's comment
            // says.
            if (row.name == "long_program") {
                EXPECT_GT(text.blocks, 1000u) << "cuts no batch of lines";
            }
        }
    }
}

// Parsing takes leading blanks and a sign, takes a leading number and ignores any trailing rest
// ("2.5e-1x" gives 0.25, "1,5" gives 1, "1e" gives 1), and gives 0 for text with no number, hex,
// inf, nan or an out-of-range value.
TEST(ImportParams, ParameterTexts) {
    struct Row {
        const char* text;
        double value;
    } rows[] = {{"1000", 1000},  {"  +0.17", 0.17}, {"8333", 8333},  {"1e3", 1000}, {"2.5e-1x", 0.25},
                {"1,5", 1},      {".5", 0.5},       {"5.", 5},       {"-3", -3},    {"abc", 0},
                {"", 0},         {"0x10", 0},       {"inf", 0},      {"nan", 0},    {"1e", 1},
                {"1e999", 0},    {"- 1", 0}};
    for (const Row& r : rows) EXPECT_DOUBLE_EQ(ParseParamText(r.text), r.value) << r.text;
}

TEST(ImportParams, DerivedValuesAndBounds) {
    // The three numbers are the first (frequency), second (brake time) and third (jump)
    // parameters, in that order.
    ImportParams p;
    ASSERT_EQ(MakeImportParams(1000, 1, 100, p), ParamCheck::Ok);
    EXPECT_EQ(p.n, 9u);
    EXPECT_EQ(p.k, 12u);
    EXPECT_DOUBLE_EQ(p.jp, 60);
    EXPECT_EQ(FixedPoint3(p.stepTime), "0.120");
    // The brake time 1.080 equals n times the step time, 9 * 0.120.
    EXPECT_EQ(FixedPoint3(p.brakeTime), "1.080");
    // Both ends are inclusive: 8333 for the first parameter, 4 for the second, 0.17 for the third.
    EXPECT_EQ(MakeImportParams(8333, 4, 0.17, p), ParamCheck::Ok);  // bounds inclusive
    // The lower bound of 0.17 holds for the first parameter too, and 0.1 is the lowest second
    // parameter.
    EXPECT_EQ(MakeImportParams(0.17, 0.1, 0.17, p), ParamCheck::BadThird);  // J = A
    EXPECT_EQ(MakeImportParams(0.169, 1, 0.1, p), ParamCheck::BadFirst);
    EXPECT_EQ(MakeImportParams(1, 4.01, 0.5, p), ParamCheck::BadSecond);
    EXPECT_EQ(FixedPoint3(0.005), "0.005");
    EXPECT_EQ(FixedPoint3(2), "2.000");
}

}  // namespace
