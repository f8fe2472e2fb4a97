#include "core/iso/gcode_convert.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/formats/pieces.h"
#include "core/formats/program_text_detail.h"
#include "core/iso/feed_word.h"
#include "core/iso/gcode_move_line.h"
#include "core/iso/gcode_reader.h"
#include "core/iso/records.h"

namespace {

using namespace vektrum::iso;
namespace formats = vektrum::formats;

// 0.01 mm units, rapid moves at 1000 mm/min, chords within 0.01 mm.
const GcodeParams kParams{100, 1000, 0.01};

std::string Records(std::string_view gcode, const GcodeParams& p = kParams) {
    const GcodeConversion c = ConvertGcode(gcode, p);
    EXPECT_TRUE(c.ok) << c.message;
    return c.records;
}

// Increments of every record: sums per axis and the number of moves.
struct Totals {
    std::array<long long, 3> sum{};
    std::size_t moves = 0;
    std::array<bool, 3> seen{};
};
Totals Sum(const std::string& records) {
    Totals t;
    const auto list = ReadRecords(records);
    EXPECT_TRUE(list.has_value());
    for (std::size_t i = 0; i < list->count; ++i) {
        const Record& r = list->records[i];
        if (r.IsDwell()) continue;
        ++t.moves;
        for (int a = 0; a < 3; ++a) {
            t.sum[a] += CoordValue(r.xyz[a]);
            t.seen[a] = t.seen[a] || !r.xyz[a].empty();
        }
    }
    return t;
}

struct Case {
    const char* name;
    const char* gcode;
    const char* records;
    GcodeParams params = kParams;
};

// Worked out by hand: units = round(mm x 100); feed value = F x (m / L) x 100 / 10.
const Case kCases[] = {
    {"AxisMoveFeedWordOnlyWhenItChanges", "G21 G90\r\nG1 X10 F600\r\nY5\r\nX0 Y0 F300\r\n",
     // 10 mm at 600: v = 6000 (0660); 5 mm, same word; the diagonal back: m/L = 0.894, v = 2683 (0626).
     "G01X+001000F0660\r\nG01Y+000500\r\nG01X-001000Y-000500F0626\r\n"},
    {"DiagonalRunsTheLeadingAxisSlower",
     "G1 X3 Y4 F1000\n",  // m / L = 400 / 500: v = 8000
     "G01X+000300Y+000400F0680\r\n"},
    {"RapidMoveUsesTheRapidFeedBeforeAnyF",
     "G0 X10 Z-2\nG1 Z-3 F50\n",  // 1000 mm/min, m/L = 0.98: v = 9805 (0698); Z at 50: v = 500 (0550)
     "G01X+001000Z-000200F0698\r\nG01Z-000100F0550\r\n"},
    {"InchesBecomeMillimetres",
     "G20 G90 G1 X1 Y-0.5 F10\n",  // 25.4 mm, -12.7 mm at 254 mm/min: v = 2271 (0622)
     "G01X+002540Y-001270F0622\r\n"},
    {"CommentsNumbersCaseAndBlanks",
     "%\r\nO1000 (POCKET)\r\n/G1 X99\r\nN10 g1x1.5 (x9) y 2 f 100 ; x7\r\n(all in a comment X5)\r\nn20 G1 "
     "X+1.5Y-.5\r\n%\r\n",
     // the first move: m/L = 0.8, v = 800 (0580); the second Y alone: v = 1000 (0600)
     "G01X+000150Y+000200F0580\r\nG01Y-000250F0610\r\n"},
    {"RoundingDoesNotDrift",
     "G91 G1 X0.004 F100\nX0.004\nX0.004\nX0.004\nX0.004\nX0.004\nX0.004\nX0.004\nX0.004\nX0.004\n",
     // targets 0.4, 0.8, 1.2 … 4.0 units round to 0 1 1 2 2 2 3 3 4 4: four moves of 1 unit
     "G01X+000001F0610\r\nG01X+000001\r\nG01X+000001\r\nG01X+000001\r\n"},
    {"HalfUnitRoundsAwayFromZero",
     "G1 X0.005 Y-0.005 F100\nX0.015\n",  // 0.5 -> 1, -0.5 -> -1 (v = 707); 1.5 -> 2
     "G01X+000001Y-000001F0570\r\nG01X+000001F0610\r\n"},
    {"MoveRoundingToNothingIsNotWritten",
     "G1 X0.001 F100\nX10\nX10.001 F500\nX20\n",  // its new feed carries to the next move
     "G01X+001000F0610\r\nG01X+001000F0650\r\n"},
    {"DwellInHundredths",
     "G1 X1 F100\nG4 P1.5\nG04 P0.004\nX2\n",  // a dwell rounding to 0 is not written
     "G01X+000100F0610\r\nG04X+000150\r\nG01X+000100\r\n"},
    {"LongDwellInSeveralRecords",
     "G4 P12000\n",  // 1,200,000 hundredths
     "G04X+999999\r\nG04X+200001\r\n"},
    {"LongMoveSplitIntoEqualParts",
     "G1 X12000.01 F1000\n",  // 1,200,001 units: two parts
     "G01X+600001F0710\r\nG01X+600000\r\n"},
    {"LongMoveBetweenShortOnes",
     "G1 X1 F1000\nX12001.01\nX12002.01 F500\n",  // the parts keep the word; the last move's is new
     "G01X+000100F0710\r\nG01X+600001\r\nG01X+600000\r\nG01X+000100F0650\r\n"},
    {"FeedAboveTheWordIsCapped",
     "G1 X10 F20000\n",  // v = 200000: written as 99999 (0799)
     "G01X+001000F0799\r\n"},
    {"TinyFeedIsAtLeastOne",
     "G1 X1 F0.01\n",  // v = 0.1: at least 1 (0310)
     "G01X+000100F0310\r\n"},
    {"QuarterArcInTwoChords",
     "G1 X10 F1000\nG3 X0 Y10 I-10 J0\n",
     // tol 1 on r 10: step 2 acos(0.9) = 0.902 rad, two chords through (7.0711, 7.0711)
     // m / L = 707 / 765.3: v = 9238 (0692)
     "G01X+001000F0710\r\nG01X-000293Y+000707F0692\r\nG01X-000707Y+000293\r\n",
     {100, 1000, 1}},
    {"HelixMovesTheNormalAxisEvenly",
     "G1 X10 F1000\nG3 X0 Y10 Z-2 I-10\n",
     // m / L = 707 / 771.8: v = 9160 (0691)
     "G01X+001000F0710\r\nG01X-000293Y+000707Z-000100F0691\r\nG01X-000707Y+000293Z-000100\r\n",
     {100, 1000, 1}},
    {"UnitsPerMmOtherThanHundred",
     "G1 X1.2345 F60\n",  // 1000 units per mm: 1234.5 -> 1235; v = 60 x 1000 / 10 = 6000
     "G01X+001235F0660\r\n",
     {1000, 1000, 0.01}},
    {"EndOfProgramStopsTheConversion", "G1 X1 F100\nM30\nG1 X50\n", "G01X+000100F0610\r\n"},
};

class GcodeConvertCase : public testing::TestWithParam<Case> {};

// Both ways a move line can take: the short path for the common shape, and the full reader.
class BothPaths {
public:
    template <class F>
    static void Run(F&& check) {
        for (const bool shortPath : {true, false}) {
            SCOPED_TRACE(shortPath ? "short path" : "full reader only");
            detail::SetGcodeMoveLines(shortPath);
            check();
        }
        detail::SetGcodeMoveLines(true);
    }
};

TEST_P(GcodeConvertCase, GivesTheWorkedOutRecords) {
    BothPaths::Run([] { EXPECT_EQ(Records(GetParam().gcode, GetParam().params), GetParam().records); });
}

INSTANTIATE_TEST_SUITE_P(Programs, GcodeConvertCase, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same path written in absolute and in incremental form, in millimetres and inches.
TEST(GcodeConvert, AbsoluteAndIncrementalFormsGiveTheSameRecords) {
    const struct {
        const char* name;
        const char* absolute;
        const char* incremental;
    } pairs[] = {
        {"tenths", "G90 G1 X0.1 F100\nX0.2\nX0.3\nY0.7 X1.3\nZ-0.005\n",
         "G91 G1 X0.1 F100\nX0.1\nX0.1\nY0.7 X1\nZ-0.005\n"},
        {"inches", "G20 G90 G1 X0.0001 F4\nX0.0003\nX0.0005 Y1.0001\n",
         "G20 G91 G1 X0.0001 F4\nX0.0002\nX0.0002 Y1.0001\n"},
        {"arcs", "G90 G1 X10 F500\nG2 X0 Y-10 I-10\nG3 X-3 Y-7 R3\n",
         "G91 G1 X10 F500\nG2 X-10 Y-10 I-10\nG3 X-3 Y3 R3\n"},
        {"switching", "G1 X5 F100\nG91 X1\nG90 X7\nG91 X-7\n", "G1 X5 F100\nX6\nX7\nX0\n"},
        {"inches to the last decimal", "G20 G90 G1 X0.0000001 F4\nX2000.0000003\nX-0.0000007\n",
         "G20 G91 G1 X0.0000001 F4\nX2000.0000002\nX-2000.000001\n"},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.name);
        const std::string a = Records(p.absolute);
        EXPECT_FALSE(a.empty());
        EXPECT_EQ(a, Records(p.incremental));
    }
}

TEST(GcodeConvert, FullCircleInEachPlaneClosesExactly) {
    const struct {
        const char* name;
        const char* gcode;
        int normal;  // the axis that must not move on the circle
    } circles[] = {
        {"G17", "G17 G1 X10 F1000\nG2 I-10 J0\n", 2},
        {"G18", "G18 G1 X10 F1000\nG3 X10 Z0 I-10 K0\n", 1},
        {"G19", "G19 G1 Y10 F1000\nG2 J-10\n", 0},
        {"G17 off centre", "G1 X3.333 Y1.111 F1000\nG3 X3.333 Y1.111 I-10 J0.005\n", 2},
    };
    for (const auto& c : circles) {
        SCOPED_TRACE(c.name);
        const std::string all = Records(c.gcode);
        const std::string first = all.substr(0, all.find('\n') + 1);
        const Totals t = Sum(all.substr(first.size()));
        EXPECT_EQ(t.sum, (std::array<long long, 3>{0, 0, 0}));
        EXPECT_FALSE(t.seen[c.normal]);
        // 2 acos(1 - 0.01 / 10) = 0.0894 rad a chord: 71 chords.
        EXPECT_EQ(t.moves, 71u);
    }
}

TEST(GcodeConvert, ClockwiseAndCounterClockwiseGoOppositeWays) {
    // Quarter circles from (10, 0) around the origin, one chord each (tolerance 5 on radius 10).
    // G18's first axis is Z: clockwise from +X goes to +Z. The wrong way would take the long
    // way round, in three chords.
    const GcodeParams oneChord{100, 1000, 5};
    const std::string lead = "G01X+001000F0710\r\n";
    EXPECT_EQ(Records("G1 X10 F1000\nG2 X0 Y-10 I-10\n", oneChord), lead + "G01X-001000Y-001000F0670\r\n");
    EXPECT_EQ(Records("G1 X10 F1000\nG3 X0 Y10 I-10\n", oneChord), lead + "G01X-001000Y+001000F0670\r\n");
    EXPECT_EQ(Records("G18 G1 X10 F1000\nG2 X0 Z10 I-10\n", oneChord), lead + "G01X-001000Z+001000F0670\r\n");
    EXPECT_EQ(Records("G19 G1 Y10 F1000\nG3 Y0 Z10 J-10\n", oneChord),
              "G01Y+001000F0710\r\nG01Y-001000Z+001000F0670\r\n");
}

TEST(GcodeConvert, ArcByRadiusMatchesArcByCentre) {
    // R > 0: the short way; R < 0: the long way round.
    EXPECT_EQ(Records("G1 X0 Y0 F800\nG2 X10 Y10 R10\n"), Records("G1 X0 Y0 F800\nG2 X10 Y10 I10 J0\n"));
    EXPECT_EQ(Records("G1 X0 Y0 F800\nG2 X10 Y10 R-10\n"), Records("G1 X0 Y0 F800\nG2 X10 Y10 I0 J10\n"));
    EXPECT_EQ(Records("G1 X0 Y0 F800\nG3 X10 Y10 R-10\n"), Records("G1 X0 Y0 F800\nG3 X10 Y10 I10 J0\n"));
    // A radius a little too short for the chord, within the tolerance: a half circle.
    EXPECT_EQ(Records("G1 F800\nG3 X10 R4.999\n"), Records("G1 F800\nG3 X10 I5\n"));
}

TEST(GcodeConvert, RefusalsNameTheLineAndImportNothing) {
    const struct {
        const char* name;
        const char* gcode;
        std::size_t line;
        const char* says;
    } refused[] = {
        {"cutter compensation left", "G1 X1 F100\nG41 D1 X2\n", 2, "G41/G42"},
        {"cutter compensation right", "G42 X2\n", 1, "G41/G42"},
        {"drilling cycle", "G0 X1\n\nG81 Z-5 R1 F100\n", 3, "циклы"},
        {"peck cycle", "G83 Z-5 R1 Q1 F100\n", 1, "циклы"},
        {"home return", "G28 Z0\n", 1, "G28/G30"},
        {"second home", "G30\n", 1, "G28/G30"},
        {"rotary A", "G1 X1 A90 F100\n", 1, "поворотная ось A"},
        {"rotary B", "G1 B90\n", 1, "поворотная ось B"},
        {"rotary C", "G0 c1\n", 1, "поворотная ось C"},
        {"subprogram start", "O100 SUB\n", 1, "подпрограммы"},
        {"subprogram call", "G1 X1 F100\nM98 P100\n", 2, "подпрограммы"},
        {"program number after a move", "G0 X1\nO2000\n", 2, "подпрограммы"},
        {"variable", "G1 X#1 F100\n", 1, "переменные"},
        {"variable assigned", "#1=5\n", 1, "переменные"},
        {"expression", "G1 X[1+2] F100\n", 1, "выражения"},
        {"inverse time", "G93 G1 X1 F2\n", 1, "G93"},
        {"move before any feed", "(start)\nG1 X10\n", 2, "подачи"},
        {"arc before any feed", "G2 X10 I5\n", 1, "подачи"},
        {"arc end off its radius", "G1 F100\nG2 X10 Y0 I4 J0\n", 2, "радиус"},
        {"radius too short", "G1 F100\nG2 X10 R4.99\n", 2, "радиус"},
        {"full circle by radius", "G1 F100\nG2 R4\n", 2, "полная окружность"},
        {"arc without centre", "G1 F100\nG2 X10\n", 2, "центра"},
        {"axes without motion code", "X10\n", 1, "без кода"},
        {"unknown G", "G52 X10\n", 1, "G52"},
        {"unknown letter", "G1 X1 E5 F100\n", 1, "слово E"},
        {"letter without number", "G1 X F100\n", 1, "нет числа"},
        {"stray character", "G1 X1 * F100\n", 1, "символ"},
        {"dwell without P", "G4 X1\n", 1, "G4"},
        {"dwell of days", "G4 P200000\n", 1, "пауза"},
        {"coordinate out of range", "G0 X1000000\n", 1, "диапазона"},
        // 72624976668 in is 2^64 ticks of 1e-7 mm less 3.76 mm: refused, not wrapped round.
        {"inches beyond 64 bits of ticks", "G20 G0 X72624976668\n", 1, "диапазона"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        const GcodeConversion c = ConvertGcode(r.gcode, kParams);
        EXPECT_FALSE(c.ok);
        EXPECT_TRUE(c.records.empty());
        EXPECT_EQ(c.line, r.line);
        EXPECT_EQ(c.message.rfind("Строка " + std::to_string(r.line) + ": ", 0), 0u) << c.message;
        EXPECT_NE(c.message.find(r.says), std::string::npos) << c.message;
    }
}

TEST(GcodeConvert, SkippedWordsAreListedOncePerKind) {
    const char* program =
        "%\n"
        "O0001\n"
        "G90 G94 G17 G21 G40 G49 G80 G54\n"
        "T1 M6\n"
        "S12000 M3\n"
        "G43 H1 G0 Z5 M8\n"
        "G61 G64 P0.01\n"
        "G1 X10 D1 F100 S11000\n"
        "M0\n"
        "M1\n"
        "M5 M9\n"
        "M30\n"
        "G0 Z50\n"
        "(done)\n"
        "M2\n";
    const GcodeConversion c = ConvertGcode(program, kParams);
    ASSERT_TRUE(c.ok) << c.message;
    EXPECT_EQ(c.records, "G01Z+000500F0710\r\nG01X+001000F0610\r\n");
    std::vector<std::string> words;
    for (const GcodeWarning& w : c.warnings) words.push_back(w.word);
    EXPECT_EQ(words,
              (std::vector<std::string>{"O", "G94", "G40", "G49", "G80", "G54", "T",  "M6", "S",  "M3", "G43",
                                        "H", "M8",  "G61", "G64", "D",   "M0",  "M1", "M5", "M9", "M30"}));
    const GcodeWarning& s = c.warnings[8];
    EXPECT_EQ(s.firstLine, 5u);
    EXPECT_EQ(s.lines, 2u);
    EXPECT_EQ(GcodeWarningText(s), "S — обороты шпинделя, пропущено (строк: 2, первая 5)");
    const GcodeWarning& end = c.warnings.back();
    EXPECT_EQ(end.firstLine, 13u);  // the first line the end leaves out
    EXPECT_EQ(end.lines, 2u);
}

TEST(GcodeConvert, EndWithNothingAfterItIsNoWarning) {
    const GcodeConversion c = ConvertGcode("G1 X1 F100\nM30\n%\n", kParams);
    ASSERT_TRUE(c.ok);
    EXPECT_TRUE(c.warnings.empty());
}

TEST(GcodeConvert, ParameterBounds) {
    EXPECT_EQ(CheckGcodeParams(kParams), GcodeParamCheck::Ok);
    EXPECT_EQ(CheckGcodeParams({0, 1000, 0.01}), GcodeParamCheck::BadUnitsPerMm);
    EXPECT_EQ(CheckGcodeParams({100, 0, 0.01}), GcodeParamCheck::BadRapidFeed);
    EXPECT_EQ(CheckGcodeParams({100, 1000, 0}), GcodeParamCheck::BadChordTol);
    EXPECT_EQ(CheckGcodeParams({100, 1000, std::nan("")}), GcodeParamCheck::BadChordTol);
    // The conversion itself refuses what the caller failed to check.
    const GcodeConversion c = ConvertGcode("G1 X1 F100\n", {100, 1000, 1e-300});
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.line, 0u);
    EXPECT_EQ(c.message, GcodeParamText(GcodeParamCheck::BadChordTol));
}

// Every feed value 1-99999 as the only moving axis runs it: unitsPerMm 1 and F = 10 v + 5 give
// v + 0.5 exactly, rounded down to v. Each record's word is the encoder's word for its value.
TEST(GcodeConvert, FeedWordOfEveryValueIsTheEncodersWord) {
    std::string gcode;
    char line[48];
    for (unsigned v = 1; v <= 99999; ++v) {
        std::snprintf(line, sizeof line, "G1 X%u F%u\n", v % 2, 10 * v + 5);
        gcode += line;
    }
    const GcodeConversion c = ConvertGcode(gcode, {1, 1000, 0.01});
    ASSERT_TRUE(c.ok) << c.message;
    const auto list = ReadRecords(c.records);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->count, 99999u);
    std::string word;
    for (std::size_t i = 0; i < list->count; ++i) {
        const Field<4>& f = list->records[i].f;
        if (!f.empty()) word = f.view();
        const std::string expected(EncodeFeedWord(static_cast<std::uint32_t>(i + 1)).view());
        ASSERT_EQ(word, expected) << "feed value " << i + 1;
    }
}

void ExpectSameConversion(const GcodeConversion& a, const GcodeConversion& b) {
    EXPECT_EQ(a.ok, b.ok);
    EXPECT_EQ(a.line, b.line);
    EXPECT_EQ(a.message, b.message);
    EXPECT_TRUE(a.records == b.records) << "records differ";
    ASSERT_EQ(a.warnings.size(), b.warnings.size());
    for (std::size_t i = 0; i < a.warnings.size(); ++i) {
        EXPECT_EQ(a.warnings[i].word, b.warnings[i].word);
        EXPECT_EQ(a.warnings[i].meaning, b.warnings[i].meaning);
        EXPECT_EQ(a.warnings[i].firstLine, b.warnings[i].firstLine);
        EXPECT_EQ(a.warnings[i].lines, b.warnings[i].lines);
    }
}

// A feed value above the largest a word holds, among moves whose words are worked out four or
// two at a time: the largest word, and a warning naming its line, whichever path takes them.
TEST(GcodeConvert, FeedAboveTheLargestWordIsCappedOnEveryPath) {
    std::string gcode = "G1 X1 F100\n";
    for (int i = 2; i <= 12; ++i) gcode += "X" + std::to_string(i) + (i == 6 ? " F2000000" : i == 7 ? " F100" : "") + "\n";
    const std::string largest(EncodeFeedWord(99999).view());
    auto convert = [&] {
        const GcodeConversion c = ConvertGcode(gcode, kParams);
        EXPECT_TRUE(c.ok) << c.message;
        EXPECT_NE(c.records.find("G01X+000100F" + largest + "\r\nG01X+000100F0610"), std::string::npos) << c.records;
        EXPECT_EQ(c.warnings.size(), 1u);
        if (!c.warnings.empty()) EXPECT_EQ(c.warnings[0].firstLine, 6u);
        return c;
    };
    const GcodeConversion avx2 = convert();
    detail::SetGcodeAvx2(false);
    const GcodeConversion sse2 = convert();
    detail::SetGcodeAvx2(true);
    formats::detail::SetWideCompares(false);
    const GcodeConversion plain = convert();
    formats::detail::SetWideCompares(true);
    ExpectSameConversion(sse2, avx2);
    ExpectSameConversion(plain, avx2);
}

// The common move line read in one scan holds what the full reader finds in it; every other
// shape is left to the full reader.
TEST(GcodeMoveLine, ReadsWhatTheFullReaderReads) {
    const struct {
        const char* name;
        const char* line;  // with its line feed
        bool common;       // taken by the one-scan reader
    } lines[] = {
        {"numbered move", "N10 G1 X12.345 Y-0.5 Z3 F800\r\n", true},
        {"without blanks", "N10G01X12.345Y-.5Z+3.F800\n", true},
        {"rapid", "G00 X0 Y0 Z5\n", true},
        {"axes only", "X1.2 Z-0.0001\r\n", true},
        {"one axis", "Y-1234567.1234567\n", true},
        {"feed only", "F1500\n", true},
        {"motion only", "G1\n", true},
        {"number only", "N123\r\n", true},
        {"empty line", "\r\n", true},
        {"blank before the line end", "G1 X1 \r\n", true},
        {"leading zeros", "X007.0700\n", true},
        {"eight digits before the point", "X12345678.5\n", false},
        {"eight decimals", "X1.12345678\n", false},
        {"line number of eight digits", "N12345678 X1\n", false},
        {"line number with a point", "N1.5 X1\n", false},
        {"lower case", "g1 x1\n", false},
        {"two blanks", "G1  X1\n", false},
        {"leading blank", " G1 X1\n", true},
        {"blank line", " \r\n", true},
        {"two blanks at the end", "G1 X1  \n", false},
        {"longer than the window", "N1 G1 X1234567.1234567 Y1234567.1234567 Z1234567.1234567 F1234.5\n",
         false},
        {"letter inside a number", "X1A2\n", false},
        {"byte above 0x7F", "X1 \xC0\n", false},
        {"tab", "G1\tX1\n", false},
        {"blank after the letter", "X 1\n", false},
        {"blank after the sign", "X- 1\n", false},
        {"point alone", "X.\n", false},
        {"sign alone", "X-\n", false},
        {"other motion", "G2 X1 I1\n", false},
        {"G1 with a decimal", "G1.0 X1\n", false},
        {"G10", "G10 X1\n", false},
        {"G001", "G001 X1\n", false},
        {"words out of order", "X1 G1\n", false},
        {"feed before the axes", "G1 F100 X1\n", false},
        {"axis twice", "X1 X2\n", false},
        {"comment", "G1 X1 (cut)\n", false},
        {"carriage return inside", "G1\rX1\n", false},
        {"two carriage returns", "G1 X1\r\r\n", false},
        {"other letter", "G1 X1 S100\n", false},
        {"no line feed", "G1 X1", false},
    };
    for (const auto& row : lines) {
        SCOPED_TRACE(row.name);
        const std::string_view text = row.line;
        // The one-scan reader reads on past the line, the full one up to the byte after it.
        std::string padded(text);
        padded.append(kGcodeMoveLineReach, '\0');
        GcodeMoveLine move;
        // The plain masks and, where the processor has them, the wide ones find the same.
        const char* next = ReadGcodeMoveLine(padded.data(), move);
        GcodeMoveLine plainMove;
        EXPECT_EQ(ReadGcodeMoveLine<true>(padded.data(), plainMove), next);
        EXPECT_EQ(next != nullptr, row.common);
        if (!next) continue;
        EXPECT_EQ(next, padded.data() + text.size());
        GcodeLine full;
        std::size_t at = 0;
        ASSERT_EQ(ReadGcodeLine(text.substr(0, text.size() - 1), full, at), GcodeSyntax::Ok);
        auto word = [](char letter, const GcodeNumber& n) {
            std::string w(1, letter);
            w.append(std::to_string(n.mantissa)).append("e-").append(std::to_string(n.decimals));
            return w;
        };
        std::vector<std::string> expected;
        for (std::size_t k = 0; k < full.count; ++k) {
            const GcodeWord& w = full.words[k];
            // G0 and G1 as the motion the one-scan reader gives.
            expected.push_back(w.letter == 'G' ? word('G', {w.value.CodeTenths() / 10, 0})
                                               : word(w.letter, w.value));
        }
        for (const GcodeMoveLine& m : {move, plainMove}) {
            std::vector<std::string> got;
            if (m.motion >= 0) got.push_back(word('G', {m.motion, 0}));
            for (int a = 0; a < 3; ++a)
                if (m.axes & (1u << a)) got.push_back(word("XYZ"[a], m.axis[a]));
            if (m.hasFeed) got.push_back(word('F', m.feed));
            EXPECT_EQ(got, expected);
        }
    }
}

// The masks of capital letters, digits, points and line feeds, in plain integers and sixteen
// bytes at a time, for every byte value in every place of the window, up to the first line
// feed (the whole window without one).
TEST(GcodeMoveLine, PlainAndWideMasksAgree) {
    namespace ml = gcode_move_line;
    std::string window(ml::kWindow, '\0');
    for (unsigned v = 0; v < 256; ++v) {
        for (unsigned step : {7u, 1u, 0u}) {
            for (unsigned at = 0; at < ml::kWindow; ++at)
                window[at] = static_cast<char>((v + step * at) & 0xFF);
            ml::LineMasks expected;
            std::uint64_t upToLineFeed = ~std::uint64_t{0};
            for (unsigned at = 0; at < ml::kWindow; ++at) {
                const char c = window[at];
                expected.letters |= std::uint64_t{c >= 'A' && c <= 'Z'} << at;
                expected.nonDigits |= std::uint64_t{c < '0' || c > '9'} << at;
                expected.points |= std::uint64_t{c == '.'} << at;
                expected.lineFeeds |= std::uint64_t{c == '\n'} << at;
                if (c == '\n' && ~upToLineFeed == 0) upToLineFeed = (std::uint64_t{2} << at) - 1;
            }
            for (const ml::LineMasks& m : {ml::MasksPlain(window.data()), ml::MasksSse2(window.data())}) {
                SCOPED_TRACE(testing::Message() << "byte " << v << " step " << step);
                EXPECT_EQ(m.letters & upToLineFeed, expected.letters & upToLineFeed);
                EXPECT_EQ(m.nonDigits & upToLineFeed, expected.nonDigits & upToLineFeed);
                EXPECT_EQ(m.points & upToLineFeed, expected.points & upToLineFeed);
                EXPECT_EQ(m.lineFeeds & upToLineFeed, expected.lineFeeds & upToLineFeed);
            }
        }
    }
}

// Programs converted with the short path for their common lines and with the full reader
// alone give the same conversion, whatever their lines hold.
TEST(GcodeMoveLine, ConvertsAsTheFullReaderDoes) {
    const struct {
        const char* name;
        const char* gcode;
    } programs[] = {
        {"mixed shapes",
         "G21 G90\nG0 X1 Y1 Z5\nG1 Z-1 F300\nX5\nx6 y2\nG2 X8 Y4 R2\nX9\nG1  X10\nN5 X11 ; c\n"},
        {"incremental and inches", "G91 G1 X0.004 F100\nX0.004\nG20 X0.0001\nY1.25 Z-.5\nG90 G21 X3\n"},
        {"feed changes and rapid moves", "G1 X1 F100\nX2 F250.5\nG0 X30\nG1 X31\nY4 F99999\nF20\nX0\n"},
        {"feed above the word", "G1 X10 F20000\nX20\nX30 F100\nX40 F30000\n"},
        {"long move split", "G1 X12000.01 F1000\nX0\n"},
        {"moves before any feed", "G0 X1\nG1 X2\n"},
        {"negative feed", "G1 X1 F100\nX2 F-5\n"},
        {"coordinate out of range", "G1 X1 F100\nX1000000\n"},
        {"end of program", "G1 X1 F100\nX2\nM30\nX3\nG1 X4\n"},
        {"axes before any motion", "F100\nX1\n"},
        {"arc modal", "G1 X1 F100\nG2 X3 I1\nX5 I1\nX6\n"},
        {"tiny moves", "G1 X0.001 F100\nX0.002\nX0.003\nX0.006\nX0.009\n"},
        {"runs of one shape, the sign changing",
         "G90 G1 X1.000 Y2.000 F100\nX1.004 Y2.003\nX1.008 Y2.006\nX-1.012 Y2.009\nX-1.016 Y2.012\n"},
        {"runs in inches",
         "G20 G1 X0.0001 F4\nX0.0002\nX0.0003\nX1.2345 Y-2.5\nX1.2346 Y-2.6\nX123.456789\nX123.456788\n"
         "X1234.5\nX1234.6\n"},
        {"runs in inches out of range", "G20 G1 X1 F4\nX1000.5\nX3999.5\n"},
        {"runs above the word's feed", "G1 X10 F30000\nX20\nX30\nX40\n"},
        {"runs of numbers across two words",
         "G1 X99999.9999999 F100\nX99998.9999999\nX12345.1234567\nX12346.1234567\n"},
        {"runs of rapid and feed moves",
         "G0 X1.00 Y1.00\nX1.01 Y1.01\nG1 X1.02 Y1.02 F100\nX1.03 Y1.03\nG1 X1.04 Y1.04\nG1 X1.05 Y1.05\n"
         "G0 X5.00 Y5.00\nG0 X5.01 Y5.01\n"},
        {"run of moves before any feed", "G0 X1.0\nX2.0\nG1 (cut)\nX3.0\nX4.0\n"},
        {"runs of lines without moves", "G1 X1 F100\nN1\nN2\nN3\nG1\nG1\nX2\nF200\nF300\nX3\n"},
        {"runs with six digits before the point", "G1 X1 F100\nX99999.5\nX100000.0\nX100001.0\n"},
        {"last line without line feed", "G1 X1 F100\nX2\nX3"},
        {"long last line without line feed",
         "G1 X1 F100\nX2\nX3 (a comment longer than the reach of the one-scan reader, so that the line "
         "starts "
         "well before the last bytes of the text and has no line feed)"},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.name);
        // Repeated, so that some lines are read in place and some from the padded copy of the
        // text's end.
        std::string gcode;
        for (int k = 0; k < 8; ++k) {
            if (!gcode.empty() && gcode.back() != '\n') gcode += '\n';
            gcode += p.gcode;
        }
        // Whole units per millimetre other than 100, and a fraction (which runs of lines leave
        // to the line by line path).
        for (const GcodeParams& params :
             {kParams, GcodeParams{1000, 1000, 0.01}, GcodeParams{25.4, 1000, 0.01}}) {
            SCOPED_TRACE(testing::Message() << params.unitsPerMm << " units per mm");
            detail::SetGcodeMoveLines(false);
            const GcodeConversion full = ConvertGcode(gcode, params);
            detail::SetGcodeMoveLines(true);
            ExpectSameConversion(ConvertGcode(gcode, params), full);
            detail::SetGcodeAvx2(false);  // SSE2 where the processor has AVX2 too
            ExpectSameConversion(ConvertGcode(gcode, params), full);
            detail::SetGcodeAvx2(true);
            formats::detail::SetWideCompares(false);
            ExpectSameConversion(ConvertGcode(gcode, params), full);
            formats::detail::SetWideCompares(true);
        }
    }
}

// Long runs of lines of one shape, whose numbers are rounded to units several at a time: as
// the full reader rounds them, half units away from zero, for every count of decimals, both
// signs, millimetres and inches and several units per millimetre.
TEST(GcodeMoveLine, RunsRoundAsTheFullReaderDoes) {
    std::uint32_t r = 11;
    auto next = [&r](std::uint32_t n) { return r = r * 1103515245u + 12345u, (r >> 8) % n; };
    for (const bool inches : {false, true}) {
        std::string gcode = inches ? "G20 G90 G1 X0 F4\n" : "G21 G90 G1 X0 F100\n";
        for (int decimals = 0; decimals <= 6; ++decimals) {
            for (const char* sign : {"", "-"}) {
                // One run longer than the moves converted together.
                const int lines = decimals == 3 && *sign == '\0' ? 600 : 9;
                for (int line = 0; line < lines; ++line) {
                    // Three whole digits; the last digits often a 5, a half unit at some scale.
                    std::string number = std::to_string(100 + next(900));
                    if (decimals > 0) {
                        number += '.';
                        for (int k = 0; k < decimals; ++k)
                            number += static_cast<char>('0' + (k + 1 == decimals && next(2) ? 5 : next(10)));
                    }
                    gcode += std::string("X") + sign + number + " Y" + sign + number + "\n";
                }
            }
        }
        for (const double units : {1.0, 3.0, 100.0, 1000.0, 10000.0}) {
            SCOPED_TRACE(testing::Message() << (inches ? "inches, " : "mm, ") << units << " units per mm");
            const GcodeParams params{units, 1000, 0.01};
            detail::SetGcodeMoveLines(false);
            const GcodeConversion full = ConvertGcode(gcode, params);
            detail::SetGcodeMoveLines(true);
            ASSERT_TRUE(full.ok) << full.message;
            ExpectSameConversion(ConvertGcode(gcode, params), full);
            detail::SetGcodeAvx2(false);
            ExpectSameConversion(ConvertGcode(gcode, params), full);
            detail::SetGcodeAvx2(true);
        }
    }
}

// Programs cut into pieces at every byte give what one pass gives: the state a piece starts
// from, the feed word at the join, the warnings and their lines, the refusal's line.
TEST(GcodeConvert, CutAnywhereGivesTheSameConversion) {
    const struct {
        const char* name;
        const char* gcode;
    } programs[] = {
        {"absolute with arcs",
         "G21 G90 G17\nG0 X1 Y1\nG1 Z-1 F300\nX5\nG2 X7 Y3 R2\nG1 X9 Y3\nG3 X9 Y3 I-1\nX0 Y0\n"},
        {"same feed word across the join", "G1 X1 F100\nX2\nX3\nX4\nX5\nX6\n"},
        {"feed changing at the join", "G1 X1 F100\nX2 F200\nX3 F300\nX4 F400\nX5 F500\n"},
        {"incremental", "G91 G1 X0.004 F100\nX0.004\nX0.004\nY0.7\nX0.004\nZ-0.005\nX0.004\n"},
        {"modes switched", "G1 X5 F100\nG91 X1\nG20 X0.1\nG90 G21 X7\nG18 G2 X9 Z2 R2\nG19 G91 X-7\n"},
        {"inches", "G20\nG1 X0.0001 F4\nX0.0003 Y1.0001\nG0 X1\nG1 Y0\n"},
        {"warnings in every piece",
         "S100 M3\nG54 G0 X1\nS200\nG1 X2 F100 T1\nM8 S300\nX3\nG64 P0.1\nG1 X40000 F90000\nX0\n"},
        {"end and the lines after it", "G1 X1 F100\nX2\nM30\nX3\n(c)\nG1 X4\n%\n/X5\n"},
        {"refused after a while", "G1 X1 F100\nX2\nX3 S5\nG41 X4\nX5\n"},
        {"refused arc", "G1 X1 F100\nX2\nG2 X10 I3\nX5\n"},
        {"syntax fault", "G1 X1 F100\nX2\nX3 *\nX4\n"},
        {"before any feed", "G0 X1\nG0 X2\nS7\nG1 X3\n"},
        {"dwells and long moves", "G1 X1 F100\nG4 P2\nX12000.01\nG4 P0.5\nX3\n"},
        {"program number", "O1\nG0 X1\nO2\n"},
        {"last line without line feed", "G1 X1 F100\nX2\nX3"},
        {"carriage returns and comments", "G1 X1 F100\r\n(x)\r\nX2 ; y\r\n\r\nX3\r\n"},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.name);
        const std::string_view text = p.gcode;
        const GcodeConversion whole = ConvertGcode(text, kParams);
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            SCOPED_TRACE("cut at " + std::to_string(cut));
            const std::size_t one[] = {cut};
            ExpectSameConversion(detail::ConvertGcodeCut(text, kParams, one), whole);
            const std::size_t two[] = {cut / 2, cut};
            ExpectSameConversion(detail::ConvertGcodeCut(text, kParams, two), whole);
        }
    }
}

// A program of several megabytes, converted on one thread and in pieces on all of them, by
// the full reader alone and without SSE2.
TEST(GcodeConvert, LargeProgramGivesTheSameOnOneThreadAndInPieces) {
    std::string gcode = "G90 G17 G21\nG0 X0 Y0 Z5\nG1 Z0 F800\n";
    char line[96];
    long x = 0, z = 0;
    for (int i = 0; gcode.size() < (std::size_t{9} << 20); ++i) {
        if (i == 150000) gcode += "G91\n";  // the second half incremental: pieces start wrong there
        const bool incremental = i >= 150000;
        if (i % 50 == 49) {
            const long dx = i / 400 % 2 ? -1000 : 1000;
            x += dx;
            std::snprintf(line, sizeof line, "G%d X%.3f I%.1f F%d\n", dx > 0 ? 2 : 3,
                          (incremental ? dx : x) / 1000.0, dx / 2000.0, 600 + i % 7 * 100);
        } else {
            const long dx = (i / 400 % 2 ? -1 : 1) * (50 + i * 37 % 400), dz = i * 53 % 201 - 100;
            x += dx;
            z += dz;
            std::snprintf(line, sizeof line, "G1 X%.3f Z%.3f\n", (incremental ? dx : x) / 1000.0,
                          (incremental ? dz : z) / 1000.0);
        }
        gcode += line;
    }
    formats::detail::SetMaxPieces(1);
    const GcodeConversion one = ConvertGcode(gcode, kParams);
    // The full reader alone, the plain code where SSE2 would serve and SSE2 where AVX2 would,
    // give the same too.
    detail::SetGcodeMoveLines(false);
    const GcodeConversion full = ConvertGcode(gcode, kParams);
    detail::SetGcodeMoveLines(true);
    formats::detail::SetWideCompares(false);
    const GcodeConversion plain = ConvertGcode(gcode, kParams);
    formats::detail::SetWideCompares(true);
    detail::SetGcodeAvx2(false);
    const GcodeConversion sse2 = ConvertGcode(gcode, kParams);
    detail::SetGcodeAvx2(true);
    formats::detail::SetMaxPieces(0);
    ASSERT_TRUE(one.ok) << one.message;
    ExpectSameConversion(full, one);
    ExpectSameConversion(plain, one);
    ExpectSameConversion(sse2, one);
    ExpectSameConversion(ConvertGcode(gcode, kParams), one);
    const std::size_t cuts[] = {gcode.size() / 4, gcode.size() / 2, gcode.size() * 3 / 4};
    ExpectSameConversion(detail::ConvertGcodeCut(gcode, kParams, cuts), one);
}

}  // namespace
