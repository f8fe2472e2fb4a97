#include "core/iso/gcode_move_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/iso/gcode_move_line.h"

namespace {

using namespace vektrum::iso;

// The words of a line as the one-scan reader gives them, in one text.
std::string Words(const GcodeMoveLine& l) {
    std::string s(1, 'G');
    s.append(std::to_string(l.motion));
    auto add = [&s](char letter, const GcodeNumber& n) {
        s += ' ';
        s += letter;
        s += std::to_string(n.mantissa) + "e-" + std::to_string(n.decimals);
    };
    for (int a = 0; a < 3; ++a)
        if (l.axes & (1u << a)) add("XYZ"[a], l.axis[a]);
    if (l.hasFeed) add('F', l.feed);
    return s;
}

using Lanes = GcodeMoveShape::Lanes;

// The ways of comparing lines with a shape this processor has.
std::vector<Lanes> LanesHere() {
    std::vector<Lanes> lanes = {Lanes::Plain, Lanes::Sse2};
    if (GcodeMoveShape::HasAvx2()) lanes.push_back(Lanes::Avx2);
    return lanes;
}

const char* LanesName(Lanes l) { return l == Lanes::Plain ? "plain" : l == Lanes::Sse2 ? "SSE2" : "AVX2"; }

template <std::size_t kMax>
std::size_t ReadRun(const GcodeMoveShape& shape, Lanes lanes, const char*& p, const char* stop,
                    std::size_t max, std::int64_t (&mantissas)[GcodeMoveShape::kMaxNumbers][kMax]) {
    switch (lanes) {
        case Lanes::Plain:
            return shape.ReadRun<Lanes::Plain>(p, stop, max, mantissas);
        case Lanes::Sse2:
            return shape.ReadRun<Lanes::Sse2>(p, stop, max, mantissas);
        case Lanes::Avx2:
            return shape.ReadRun<Lanes::Avx2>(p, stop, max, mantissas);
    }
    return 0;
}

std::string Padded(std::string_view text) {
    std::string s(text);
    s.append(kGcodeMoveLineReach, '\0');
    return s;
}

// A line of the shape learnt from another is read as the one-scan reader reads it, in one
// piece and in runs; a line of any other shape is left to that reader.
TEST(GcodeMoveShape, ReadsWhatTheOneScanReaderReads) {
    const struct {
        const char* name;
        const char* learnt;  // a line the one-scan reader takes, with its line feed
        const char* line;    // the same for lines of the same shape
        bool same;
    } rows[] = {
        {"other digits", "N10 G1 X12.345 Y-0.5 Z3 F800\r\n", "N99 G1 X98.765 Y-7.1 Z0 F123\r\n", true},
        {"without blanks", "N10G01X12.345Y-.5Z+3.F800\n", "N77G01X00.001Y-.9Z+0.F000\n", true},
        {"numbers across two words", "Y-1234567.1234567\n", "Y-7654321.7654329\n", true},
        {"line of the whole window", "N1234567 G1 X-1234567.123456 Y-1234567.123456 Z-1234567.1234567\n",
         "N7654321 G1 X-7654321.654321 Y-9999999.999999 Z-0000000.0000001\n", true},
        {"points first and last", "X.5 Y5.\n", "X.7 Y9.\n", true},
        {"bytes after the line feed", "X1\nG1 X1\n", "X2\nN12\n", true},
        {"G0 for G1", "G1 X1\n", "G0 X1\n", false},
        {"G00 for G01", "G01 X1\n", "G00 X1\n", false},
        {"other sign", "X-1.5\n", "X+1.5\n", false},
        {"digit for the sign", "X-1.5\n", "X01.5\n", false},
        {"one digit more", "X1.5 Y1\n", "X12.5 Y1\n", false},
        {"point moved", "X1.25\n", "X12.5\n", false},
        {"line feed for a digit", "X1.25\n", "X1.5\n\n", false},
        {"digit for the line feed", "X1\n", "X12\n", false},
        {"without the carriage return", "X1\r\n", "X1\n", false},
        {"other letter", "X1 Y2\n", "X1 Z2\n", false},
        {"letter for a digit", "X12 Y1\n", "X1A Y1\n", false},
        {"byte above 0x7F for a digit", "X12\n", "X1\xB2\n", false},
        {"blank for a digit", "X12 Y3\n", "X1  Y3\n", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string learnt = Padded(row.learnt);
        GcodeMoveLine l;
        const char* after = ReadGcodeMoveLine(learnt.data(), l);
        ASSERT_NE(after, nullptr);
        GcodeMoveShape shape;
        GcodeMoveLine unused;
        EXPECT_EQ(shape.Read(learnt.data(), unused), nullptr);  // nothing learnt yet
        shape.Learn(learnt.data(), after, l);

        // The line alone, then five lines (four lanes and one more), the line and the one learnt
        // in turn, before a line of another shape.
        const std::string line = Padded(row.line);
        GcodeMoveLine expected;
        const char* next = ReadGcodeMoveLine(line.data(), expected);
        const std::string_view one(row.line, std::string_view(row.line).find('\n') + 1);
        const std::string_view learntOne(row.learnt, std::string_view(row.learnt).find('\n') + 1);
        std::string five;
        for (int k = 0; k < 5; ++k) five.append(k % 2 ? learntOne : one);
        const std::string run = Padded(five.append("G2 X1 I1\n"));
        for (const Lanes lanes : LanesHere()) {
            SCOPED_TRACE(LanesName(lanes));
            GcodeMoveLine got;
            const char* end =
                lanes == Lanes::Plain ? shape.Read<true>(line.data(), got) : shape.Read(line.data(), got);
            const char* p = run.data();
            std::int64_t mantissas[GcodeMoveShape::kMaxNumbers][8];
            const std::size_t n = ReadRun(shape, lanes, p, run.data() + run.size(), 8, mantissas);
            if (!row.same) {
                EXPECT_EQ(end, nullptr);
                EXPECT_EQ(n, 0u);
                EXPECT_EQ(p, run.data());
                continue;
            }
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(end, next);
            EXPECT_EQ(Words(got), Words(expected));
            ASSERT_EQ(n, 5u);
            EXPECT_EQ(p, run.data() + 5 * one.size());
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t k = 0; k < shape.Count(); ++k) {
                    const unsigned slot = shape.NumberAt(k).slot;
                    const GcodeMoveLine& e = i % 2 ? l : expected;
                    EXPECT_EQ(mantissas[k][i], (slot < 3 ? e.axis[slot] : e.feed).mantissa) << "line " << i;
                }
        }
    }
}

// A run stops at the count asked for and before the line that starts at its stop.
TEST(GcodeMoveShape, RunStopsAtItsBounds) {
    const std::string text = Padded("X1\nX2\nX3\nX4\nX5\n");
    GcodeMoveLine l;
    GcodeMoveShape shape;
    shape.Learn(text.data(), ReadGcodeMoveLine(text.data(), l), l);
    for (const Lanes lanes : LanesHere()) {
        SCOPED_TRACE(LanesName(lanes));
        std::int64_t mantissas[GcodeMoveShape::kMaxNumbers][8];
        const char* p = text.data();
        EXPECT_EQ(ReadRun(shape, lanes, p, text.data() + 15, 2, mantissas), 2u);
        EXPECT_EQ(mantissas[0][1], 2);
        // The line at 9 starts before 10, the one at 12 not.
        EXPECT_EQ(ReadRun(shape, lanes, p, text.data() + 10, 8, mantissas), 2u);
        EXPECT_EQ(mantissas[0][1], 4);
        EXPECT_EQ(p, text.data() + 12);
    }
}

}  // namespace
