#include "core/iso/import_driver.h"
#include "core/iso/import_params.h"

#include "core/formats/code_file.h"
#include "core/formats/program_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vektrum;
using namespace vektrum::iso;

std::string Data(const std::string& name) { return std::string(VEKTRUM_TEST_DATA) + "/" + name; }

std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Points TMPDIR at a fresh directory for the test and restores it afterwards.
class IsoImport : public testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TMPDIR");
        if (old) oldTmp_ = old;
        hadTmp_ = old != nullptr;
        char tmpl[] = "/tmp/vektrum-iso-test-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        tmp_ = dir_ / "tmp";
        fs::create_directory(tmp_);
        ::setenv("TMPDIR", tmp_.c_str(), 1);
    }
    void TearDown() override {
        if (hadTmp_) ::setenv("TMPDIR", oldTmp_.c_str(), 1);
        else ::unsetenv("TMPDIR");
        fs::remove_all(dir_);
    }

    std::string Write(const std::string& name, std::string_view bytes) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }
    std::vector<std::string> TempFilesLeft() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(tmp_)) names.push_back(e.path().filename().string());
        return names;
    }

    fs::path dir_, tmp_;
    std::string oldTmp_;
    bool hadTmp_ = false;
};

const ImportParamTexts kExample{"1000", "1", "100"};

TEST_F(IsoImport, DemoProgramGivesTheWorkedOutTextAndTrace) {
    FixedAnswer yes(true);
    const ImportResult r = ImportIso(Data("demo.iso"), kExample, yes, {true});
    ASSERT_TRUE(r.ok()) << r.message;
    const std::string text = std::string(kHeaderLine) + ReadIsoCodeFile(std::string_view(r.codeFile)).lines;
    EXPECT_EQ(text, Slurp(Data("demo.tnc")));
    EXPECT_EQ(r.trace, Slurp(Data("demo_trace.txt")));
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

TEST_F(IsoImport, TemporaryFilesAreOwnerOnlyDncFilesAndAllGo) {
    // The question comes while the second and the third file exist.
    class Inspect final : public ImportQuestions {
    public:
        explicit Inspect(const fs::path& dir) : dir_(dir) {}
        bool ContinueAboveMaxFrequency(std::string_view) override {
            for (const auto& e : fs::directory_iterator(dir_)) {
                ++files;
                EXPECT_EQ(e.path().filename().string().rfind("DNC", 0), 0u) << e.path();
                EXPECT_EQ(e.status().permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
            }
            return answer;
        }
        int files = 0;
        bool answer = true;

    private:
        fs::path dir_;
    };
    // A dwell of 0.1 s: block frequency 10, above A = 1.
    const std::string iso = Write("p.iso", "G04X+000010\r\n");
    Inspect inspect(tmp_);
    ImportResult r = ImportIso(iso, {"1", "1", "0.5"}, inspect);
    EXPECT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(inspect.files, 2);
    EXPECT_TRUE(TempFilesLeft().empty());
    inspect.answer = false;
    r = ImportIso(iso, {"1", "1", "0.5"}, inspect);
    EXPECT_EQ(r.failure, ImportFailure::Declined);
    EXPECT_TRUE(r.message.empty());
    EXPECT_TRUE(TempFilesLeft().empty());
    EXPECT_EQ(Slurp(iso), "G04X+000010\r\n");  // only read
}

TEST_F(IsoImport, Failures) {
    const std::string good = Write("good.iso", "G01X+001000F0618\r\n");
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
        EXPECT_TRUE(TempFilesLeft().empty()) << row.name;
    }
}

TEST_F(IsoImport, NoTemporaryDirectory) {
    ::setenv("TMPDIR", (dir_ / "missing").c_str(), 1);
    FixedAnswer yes(true);
    const ImportResult r = ImportIso(Write("p.iso", "G01X+001000F0618\r\n"), kExample, yes);
    EXPECT_EQ(r.failure, ImportFailure::TempFile);
    EXPECT_EQ(r.message, "Не могу найти путь к TEMP директории.");
}

TEST_F(IsoImport, EmptyProgramAndUnterminatedLastLine) {
    FixedAnswer yes(true);
    ImportResult r = ImportIso(Write("empty.iso", ""), kExample, yes);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.codeFile, "\x10");
    // The last line has no line feed: read but not converted.
    r = ImportIso(Write("last.iso", "G01X+000600F0612\r\nX+000600"), kExample, yes);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.codeFile.size(), 1u + 3 * 24);  // the first block's three profile steps only
}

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
    ImportParams p;
    ASSERT_EQ(MakeImportParams(1000, 1, 100, p), ParamCheck::Ok);
    EXPECT_EQ(p.n, 9u);
    EXPECT_EQ(p.k, 12u);
    EXPECT_DOUBLE_EQ(p.jp, 60);
    EXPECT_EQ(FixedPoint3(p.stepTime), "0.120");
    EXPECT_EQ(FixedPoint3(p.brakeTime), "1.080");
    EXPECT_EQ(MakeImportParams(8333, 4, 0.17, p), ParamCheck::Ok);  // bounds inclusive
    EXPECT_EQ(MakeImportParams(0.17, 0.1, 0.17, p), ParamCheck::BadThird);  // J = A
    EXPECT_EQ(MakeImportParams(0.169, 1, 0.1, p), ParamCheck::BadFirst);
    EXPECT_EQ(MakeImportParams(1, 4.01, 0.5, p), ParamCheck::BadSecond);
    EXPECT_EQ(FixedPoint3(0.005), "0.005");
    EXPECT_EQ(FixedPoint3(2), "2.000");
}

}  // namespace
