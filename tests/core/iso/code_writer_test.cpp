/*
 * Tests the ISO stages. SplitMoves and MoveSplitter cut moves above 9999 on an axis into pieces,
 * and WriteIsoCodeFile and IsoCodeWriter write records as 24-byte frames after a leading 0x10
 * byte, totaling time and moves. A frequency is encoded as a range and two digits. A frequency
 * above the limit a asks ImportQuestions once, and some feeds are refused. Pieces handed over in
 * runs must match the same pieces given one by one, and the block-line form must match the code
 * file read back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/formats/code_file.h"
#include "core/iso/iso_code_writer.h"
#include "core/iso/records.h"
#include "core/iso/splitter.h"

namespace {

using namespace vektrum::iso;

// An answer that counts how often it is asked, checks the message, and always gives the answer it
// was built with.
class CountingAnswer final : public ImportQuestions {
public:
    explicit CountingAnswer(bool yes) : yes_(yes) {}
    bool ContinueAboveMaxFrequency(std::string_view message) override {
        ++asked;
        EXPECT_EQ(message, kMsgAboveMaxFrequency);
        return yes_;
    }
    int asked = 0;

private:
    bool yes_;
};

struct Written {
    CodeWriterResult result;
    std::string code;
    std::vector<std::string> frames;  // 24 bytes each
};

// Reads the records and writes them as a code file with limit a, then cuts the output after its
// first byte into 24-byte frames. A tail shorter than 24 bytes is dropped, and asked, when given,
// receives the number of questions.
Written Write(std::string_view records, double a = 1000, bool yes = true, int* asked = nullptr) {
    const auto list = ReadRecords(records);
    EXPECT_TRUE(list);
    Written w;
    CountingAnswer answer(yes);
    w.result = WriteIsoCodeFile(*list, a, answer, w.code);
    if (asked) *asked = answer.asked;
    EXPECT_FALSE(w.code.empty());
    EXPECT_EQ(w.code[0], '\x10');
    for (std::size_t i = 1; i + 24 <= w.code.size(); i += 24) w.frames.push_back(w.code.substr(i, 24));
    return w;
}

// Builds a string from byte values, to compare whole frames.
std::string Frame(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

TEST(SplitMoves, EqualPiecesOfAtMost9999) {
    std::string out;
    SplitMoves(*ReadRecords("G01X+012000F0612\r\n"), out);
    // 12000 takes two pieces of 6000. An Input line with the source values and a blank line follow
    // the pieces.
    EXPECT_EQ(out, "G01X+006000F0612\r\nG01X+006000F0612\r\nInput: X=+012000  Y=  Z=\r\n\r\n");
    out.clear();
    // 25000 takes three pieces, 8333, 8333 and 8334, and Y -100 is divided alike into 33, 33 and
    // 34. The second move stays within 9999 and passes whole.
    SplitMoves(*ReadRecords("G01X+025000Y-000100\r\nG01Y+000300\r\n"), out);
    EXPECT_EQ(out,
              "G01X+008333Y-000033\r\nG01X+008333Y-000033\r\nG01X+008334Y-000034\r\n"
              "Input: X=+025000  Y=-000100  Z=\r\n\r\n"
              "G01Y+000300\r\nInput: X=  Y=+000300  Z=\r\n\r\n");
}

// Every piece as the rest over the pieces still to come, worked out by division each time: what
// the splitter's pieces must be, in the splitter's own record form, for moves of every size.
TEST(SplitMoves, PiecesAsDividedOneByOne) {
    // Each step divides every axis's rest by t, the number of pieces still needed for the largest
    // axis. For 25000, t = 3 gives 8333; the rest 16667 gives t = 2 and 8333; the rest 8334 gives
    // t = 1 and 8334.
    auto expected = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) {
        std::uint32_t rest[3] = {x, y, z};
        int lead = 0;
        // The lead axis is the largest; on a tie the earlier axis stays the lead.
        for (int a = 1; a < 3; ++a)
            if (rest[a] > rest[lead]) lead = a;
        std::string out;
        while (rest[lead] != 0) {
            const std::uint32_t t = rest[lead] / 9999 + 1;
            char line[64];
            std::uint32_t p[3];
            // Each piece is taken from its rest at once, so the last piece holds whatever is left.
            for (int a = 0; a < 3; ++a) rest[a] -= p[a] = rest[a] / t;
            std::snprintf(line, sizeof line, "G01X+%06uY-%06uZ+%06u\r\n", p[0], p[1], p[2]);
            out += line;
        }
        return out;
    };
    struct Row {
        const char* name;
        std::uint32_t x, y, z;
    };
    std::vector<Row> rows = {
        {"just_above_one_frame", 10000, 0, 0},
        {"twice_the_limit_and_one", 19999, 1, 9999},
        {"lead_on_z", 3, 40000, 999999},
        {"equal_axes", 123457, 123457, 123457},
        {"unsigned_seven_digits", 9999999, 500001, 1},
        {"pieces_of_every_rest", 9999 * 97 - 1, 9999 * 96 + 1, 50},
        {"pieces_just_below_the_limit", 9998 * 3 + 2, 7, 2},
        {"many_pieces_just_below_the_limit", 9998 * 50 + 49, 9998 * 50 + 48, 49},
    };
    // The pieces as the next stage takes them in memory, in runs, written out one by one.
    class Expanded final : public RecordSink {
    public:
        void Take(const Record& r) override {  // the empty line after the pieces: only the modal G
            if (!r.xyz[0].empty() || !r.xyz[1].empty() || !r.xyz[2].empty() || !r.f.empty())
                WriteRecord(r, text);
        }
        // Writes each run's piece count times and checks that no run is empty.
        void TakePieces(const Record& source, std::span<const PieceRun> runs) override {
            for (const PieceRun& run : runs) {
                EXPECT_GT(run.count, 0u);
                for (std::uint32_t i = 0; i < run.count; ++i)
                    WriteRecord(MovePiece(source, run.magnitudes), text);
            }
        }
        std::string text;
    };
    std::uint32_t seed = 7;
    for (int i = 0; i < 200; ++i) {
        // A linear congruential step from a fixed seed, so the 200 random rows are the same on
        // every run. The bits above the lowest 8 are taken modulo n.
        auto next = [&seed](std::uint32_t n) { return seed = seed * 1103515245u + 12345u, (seed >> 8) % n; };
        // X runs from 10000 to 999999, so every random move has to be split.
        rows.push_back({"random", 10000 + next(990000), next(1000000), next(20000)});
    }
    for (const Row& row : rows) {
        // X of seven digits has no sign: it is read as positive.
        char record[64];
        std::snprintf(record, sizeof record,
                      row.x > 999999 ? "G01X%07uY-%06uZ+%06u\r\n" : "G01X+%06uY-%06uZ+%06u\r\n", row.x, row.y,
                      row.z);
        const std::string_view isoLine = record;
        std::string out;
        SplitMoves(*ReadRecords(isoLine), out);
        // Keeps only the piece lines, up to the Input line.
        const std::string pieces = out.substr(0, out.find("Input"));
        EXPECT_EQ(pieces, expected(row.x, row.y, row.z))
            << row.name << " " << row.x << " " << row.y << " " << row.z;
        Expanded next;
        // The splitter's output goes to the Expanded sink, whose Take and TakePieces write the
        // pieces out line by line.
        StageOutput toNext(nullptr, &next);
        MoveSplitter splitter(toNext);
        // The same record given to MoveSplitter directly must give the same pieces as SplitMoves.
        splitter.Take(ReadRecords(isoLine)->records[0]);
        EXPECT_EQ(next.text, pieces) << row.name << " in runs";
    }
}

TEST(CodeWriter, FramesOfMovesAndDwells) {
    const Written w = Write(
        "G01X+000150Y-000020Z-000001F0618\r\n"  // feed 1800 over 150: 2.0 -> range 2, 20
        "G04X+000150\r\n"                       // dwell 1.5 s: 100 / 150 -> range 4, 66
        "G00X+000010\r\n"                       // still a dwell: 100 / 10 = 10 -> range 0, 10
        "G01X-009000F0618\r\n");                // 1800 / 54000 -> range 8, 33
    ASSERT_EQ(w.result.status, CodeWriterStatus::Ok);
    ASSERT_EQ(w.frames.size(), 4u);
    EXPECT_EQ(w.frames[0],
              Frame({0, 1, 5, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 6, 0, 2, 2, 0, 0, 1, 0x10}));
    EXPECT_EQ(w.frames[1],
              Frame({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 6, 6, 0, 4, 0x10}));
    EXPECT_EQ(w.frames[2],
              Frame({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 9, 0x10}));
    EXPECT_EQ(w.frames[3],
              Frame({9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 8, 3, 3, 0, 6, 0x10}));
    // Each frame lasts its range's scale over its value: 10 / 20, 100 / 66, 1 / 10 and 1000 / 33
    // seconds.
    EXPECT_DOUBLE_EQ(w.result.totalTime, 10.0 / 20 + 100.0 / 66 + 1.0 / 10 + 1000.0 / 33);
    EXPECT_EQ(w.result.frameSums.x, 150 - 9000);  // dwells move nothing
    EXPECT_EQ(w.result.frameSums.y, -20);
}

TEST(CodeWriter, SkippedRecords) {
    // Before any F word (feed 0), empty lines, a G01 record without a move: no frame.
    const Written w = Write("G01X+000100\r\n\r\nG01\r\nX+000000F0618\r\n");
    EXPECT_EQ(w.result.status, CodeWriterStatus::Ok);
    // Only the leading 0x10 byte is written.
    EXPECT_EQ(w.code, "\x10");
}

TEST(CodeWriter, Refusals) {
    // Feed 1800 over a move of 3 is 1800 / (6 · 3) = 100, above 20, so the file is refused.
    EXPECT_EQ(Write("G01X+000003F0618\r\n").result.status, CodeWriterStatus::Above20);
    // A later F0218 ends the writing with InvalidFeed.
    EXPECT_EQ(Write("G01X+000100F0618\r\nX+000100F0218\r\n").result.status, CodeWriterStatus::InvalidFeed);
    // The question is asked once; Yes goes on, No stops.
    int asked = 0;
    // With a = 1.5, frequency 2 asks first. The second frame, at 1800 / (6 · 100) = 3, is also
    // above the limit but does not ask again, and Yes keeps both frames.
    const Written yes = Write("G01X+000150F0618\r\nX+000100\r\n", 1.5, true, &asked);
    EXPECT_EQ(yes.result.status, CodeWriterStatus::Ok);
    EXPECT_EQ(yes.frames.size(), 2u);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Write("G01X+000150F0618\r\n", 1.5, false, &asked).result.status, CodeWriterStatus::Declined);
}

TEST(CodeWriter, FrequencyDigits) {
    struct Row {
        const char* name;
        double v;
        int range, value;
    } rows[] = {
        {"above_9", 16.67, 0, 16},     {"two", 2.0, 2, 20},     {"just_below_1", 0.93985, 2, 9},
        {"dwell", 100.0 / 150, 4, 66}, {"tenth", 0.125, 4, 12}, {"small", 0.0362, 8, 36},
    };
    for (const Row& r : rows) {
        const FrequencyDigits d = EncodeFrequency(r.v);
        EXPECT_EQ(d.range, r.range) << r.name;
        EXPECT_EQ(d.Value(), r.value) << r.name;
    }
}

// The range picked without branching and the durations looked up agree with the plain
// reading: scale by 10 until above 9 (at most three times), then the two digits, and the
// duration as the range's scale over the value.
TEST(CodeWriter, FrequencyDigitsAgreeWithThePlainReading) {
    // The range is 0, 2 or 4 at the first step where v is above 9, with v scaled by 10 after each
    // step that is not. Otherwise the range is 8 and v has been scaled three times. d1 is trunc(v
    // / 10) and d2 the units digit of the truncated v: 36.2 gives 3 and 6.
    auto plain = [](double v) {
        FrequencyDigits d;
        d.range = 8;
        for (int range : {0, 2, 4}) {
            if (v > 9) {
                d.range = range;
                break;
            }
            v *= 10.0;
        }
        d.d1 = static_cast<int>(std::trunc(v * 0.1));
        const int w = static_cast<int>(std::trunc(v));
        d.d2 = static_cast<int>(std::trunc(v - (w / 10) * 10));
        return d;
    };
    // Zero, a negative value, and values at and just past 0.09, 0.9 and 9, where the range
    // changes.
    std::vector<double> values = {0.0,       -1.0, 0.001,    0.0009999, 0.09,    0.0900001, 0.9,
                                  0.9000001, 9.0,  9.000001, 20.0,      16500.0, 100.0 / 3};
    for (std::uint32_t feed : {60u, 600u, 2400u, 99000u})
        for (std::uint32_t m = 1; m < 200000; m = m * 3 + 1) values.push_back(feed / (6.0 * m));
    for (std::uint32_t m = 1; m < 100000; m = m * 2 + 1) values.push_back(100.0 / m);
    // The scale for ranges 0, 2, 4 and 8 is 1, 10, 100 and 1000; the other entries are not ranges.
    static constexpr double kScale[9] = {1, 0, 10, 0, 100, 0, 0, 0, 1000};
    for (double v : values) {
        const FrequencyDigits want = plain(v), got = EncodeFrequency(v);
        EXPECT_EQ(got.range, want.range) << v;
        EXPECT_EQ(got.d1, want.d1) << v;
        EXPECT_EQ(got.d2, want.d2) << v;
        // Values of 0 and values above 99 are left out of the duration check.
        if (got.Value() > 0 && got.Value() <= 99) {
            EXPECT_EQ(got.Duration(), kScale[got.range] / got.Value()) << v;
        }
    }
}

TEST(CodeWriter, TotalTimeLine) {
    struct Row {
        double t;
        const char* line;
    } rows[] = {{0.5, "\r\nOutput: GlobalF=0 (0.0)"},
                {65.2, "\r\nOutput: GlobalF=65 (1.05)"},
                {130.06, "\r\nOutput: GlobalF=130 (2.10)"}};
    for (const Row& r : rows) {
        std::string s;
        AppendTotalTimeLine(r.t, s);
        EXPECT_EQ(s, r.line) << r.t;
    }
}

// The pieces of a split move handed over in runs, written as block lines: the same lines,
// results and questions as the pieces' records one by one, and as the code file of the same
// pieces reads. Runs longer than a batch of lines, frequencies that ask, refuse or give no
// frame at a later run, a dwell's pieces.
TEST(CodeWriter, PiecesAsBlockLines) {
    struct Row {
        const char* name;
        const char* source;
        std::vector<PieceRun> runs;
        CodeWriterStatus status;
        std::size_t frames;  // written
        double a = 1000;
        bool yes = true;
    };
    // Runs shared by the rows that ask and the row declined at a later run.
    const std::vector<PieceRun> asking = {{{9999, 1, 2}, 10}, {{5000, 0, 3}, 10}, {{9999, 0, 0}, 5}};
    // Frame counts follow from the runs: 70 + 130 + 50 = 250. A declined question after the first
    // run leaves 10, and Above20 at the second run leaves the first 5. Only the three pieces of
    // 9999 make frames in the row below the smallest frequency, and the dwell's three pieces give
    // 3.
    const std::vector<Row> rows = {
        {"runs_over_several_batches",
         "G01X+900000Y-040000Z-000001F0799",
         {{{6000, 266, 0}, 70}, {{6001, 266, 1}, 130}, {{6001, 267, 0}, 50}},
         CodeWriterStatus::Ok,
         250},
        {"question_at_a_later_run", "G01X+300000Y-000010Z+000050F0799", asking, CodeWriterStatus::Ok, 25, 2},
        {"declined_at_a_later_run", "G01X+300000Y-000010Z+000050F0799", asking, CodeWriterStatus::Declined,
         10, 2, false},
        {"above_20_at_a_later_run",
         "G01X-300000F0799",
         {{{9999, 0, 0}, 5}, {{800, 0, 0}, 2}, {{9999, 0, 0}, 3}},
         CodeWriterStatus::Above20,
         5},
        {"no_frame_below_the_smallest_frequency",
         "G01X+300000Y+000001F0330",
         {{{9999, 1, 0}, 3}, {{400, 0, 0}, 2}, {{9999, 0, 0}, 3}, {{400, 1, 0}, 1}},
         CodeWriterStatus::Ok,
         3},
        {"dwell_carries_no_digits",
         "G04X+025000Y-000003",
         {{{8333, 1, 0}, 2}, {{8334, 1, 0}, 1}},
         CodeWriterStatus::Ok,
         3},
    };
    for (const Row& row : rows) {
        const auto list = ReadRecords(std::string(row.source) + "\r\n");
        ASSERT_TRUE(list) << row.name;
        const Record& source = list->records[0];
        struct Out {
            CodeWriterResult result;
            std::size_t frames = 0;
            int asked = 0;
            std::string text;
        };
        // Writes the row's runs through one IsoCodeWriter in the given form, either all runs in
        // one TakePieces call or piece by piece through Take. It then calls Finish and collects
        // the result, frame count, questions and text.
        auto write = [&](CodeWriterOutput form, bool batched) {
            Out o;
            CountingAnswer answer(row.yes);
            IsoCodeWriter writer(row.a, answer, o.text, form);
            if (batched) {
                writer.TakePieces(source, row.runs);
            } else {
                for (const PieceRun& run : row.runs)
                    for (std::uint32_t i = 0; i < run.count; ++i)
                        writer.Take(MovePiece(source, run.magnitudes));
            }
            writer.Finish();
            o.result = writer.Result();
            o.frames = writer.Frames();
            o.asked = answer.asked;
            return o;
        };
        const Out lines = write(CodeWriterOutput::BlockLines, true);
        const Out single = write(CodeWriterOutput::BlockLines, false);
        // The code-file form is read back with ReadIsoCodeFile below so its lines can be compared
        // with the block lines.
        const Out code = write(CodeWriterOutput::CodeFile, true);
        EXPECT_EQ(lines.result.status, row.status) << row.name;
        EXPECT_EQ(lines.frames, row.frames) << row.name;
        // Only the rows with a below 3 expect the question, and it is asked once.
        EXPECT_EQ(lines.asked, row.a < 3 ? 1 : 0) << row.name;
        for (const Out* other : {&single, &code}) {
            EXPECT_EQ(lines.result.status, other->result.status) << row.name;
            EXPECT_EQ(lines.result.totalTime, other->result.totalTime) << row.name;
            EXPECT_EQ(lines.result.frameSums.x, other->result.frameSums.x) << row.name;
            EXPECT_EQ(lines.result.frameSums.y, other->result.frameSums.y) << row.name;
            EXPECT_EQ(lines.result.frameSums.z, other->result.frameSums.z) << row.name;
            EXPECT_EQ(lines.frames, other->frames) << row.name;
            EXPECT_EQ(lines.asked, other->asked) << row.name;
        }
        EXPECT_EQ(lines.text, single.text) << row.name;
        EXPECT_EQ(lines.text, vektrum::ReadIsoCodeFile(std::string_view(code.text)).lines) << row.name;
        // Each frame is written as one 70-byte block line.
        EXPECT_EQ(lines.text.size(), lines.frames * 70) << row.name;
    }
}

}  // namespace
