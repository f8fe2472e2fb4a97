// The program facts' run time of an imported program is the import's own total time.
#include <gtest/gtest.h>

#include <string>

#include "core/document/program_facts.h"
#include "core/formats/code_file.h"
#include "core/iso/import_driver.h"
#include "core/iso/iso_code_writer.h"
#include "core/iso/records.h"

namespace {

using namespace vektrum;
using namespace vektrum::iso;

// Prefixes the header line to the code file's lines and reads runSeconds with four axes, the same
// path a loaded program takes.
double FactsRunTime(std::string_view codeFile) {
    const std::string text = std::string(kHeaderLine) + ReadIsoCodeFile(codeFile).lines;
    return ComputeProgramFacts(text, AxisSet::Four).runSeconds;
}

TEST(ImportedRunTime, EqualsTheCodeWritersTotalTime) {
    // Ranges 0, 2, 4 and 8 and a dwell.
    const auto list = ReadRecords(
        "G01X+000150F0618\r\n"  // feed 1800: frequency 2.0, range 2
        "X+000020\r\n"          // 15: range 0
        "X+009000F0603\r\n"     // feed 300: 0.0056, range 8
        "X+000500\r\n"          // 0.1: range 4
        "G04X+000150\r\n");     // dwell: 100 / 150, range 4
    ASSERT_TRUE(list);
    // A yes to every frequency question keeps the writer from stopping with Declined, so the
    // status can be Ok.
    FixedAnswer yes(true);
    std::string code;
    const CodeWriterResult r = WriteIsoCodeFile(*list, 1000, yes, code);
    ASSERT_EQ(r.status, CodeWriterStatus::Ok);
    ASSERT_GT(r.totalTime, 0);
    EXPECT_EQ(FactsRunTime(code), r.totalTime);
}

// The demo is imported with its trace kept.
TEST(ImportedRunTime, DemoProgramMatchesTheTraceTotalTimeLine) {
    FixedAnswer yes(true);
    const ImportResult r = ImportIso(std::string(VEKTRUM_ISO_DATA) + "/demo.iso", {"1000", "1", "100"}, yes,
                                     {.keepTrace = true});
    ASSERT_TRUE(r.ok()) << r.message;

    std::string line;
    AppendTotalTimeLine(FactsRunTime(r.codeFile), line);
    // The trace's last line, from its final CR LF, must be exactly the total-time line written for
    // the facts' run time.
    const std::size_t at = r.trace.rfind("\r\nOutput: GlobalF=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(r.trace.substr(at), line);
}

}  // namespace
