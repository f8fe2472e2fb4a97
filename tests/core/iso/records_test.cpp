/*
 * Tests the ISO record layer against worked inputs. ReadRecords turns text into records with a
 * modal G and a count of counted lines, and rejects over-long lines. WriteRecord gives the line
 * form that ReadRecords reads back. MakeCoord and Coord keep a coordinate's value and read-back
 * check in step with its text. DecodeFeedWord and EncodeFeedWord convert between a four-character
 * feed word and its value.
 */
#include "core/iso/records.h"

#include <gtest/gtest.h>

#include <string>

#include "core/iso/feed_word.h"

namespace {

using namespace vektrum::iso;

// Starts from an empty string so the result is exactly the one line WriteRecord appends for r.
std::string Written(const Record& r) {
    std::string s;
    WriteRecord(r, s);
    return s;
}

// Words may stand with or without blanks, and an N word is skipped. A record without a G takes the
// previous one, and the trace line "(Input data)" is neither stored nor counted.
TEST(ReadRecords, WordsModalGAndCount) {
    const auto list = ReadRecords(
        "N10 G01 X+001000 Y-000500 F0512\r\n"
        "X+000200\r\n"
        "(Input data)\r\n"
        "G04 X12.5 comment\r\n"
        "\r\n"
        "G00X+000001");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count, 4u);  // five line feeds, one trace line
    ASSERT_EQ(list->records.size(), 5u);
    const Record& r0 = list->records[0];
    EXPECT_EQ(r0.g.view(), "01");
    EXPECT_EQ(r0.xyz[0].view(), "+001000");
    EXPECT_EQ(r0.xyz[1].view(), "-000500");
    EXPECT_TRUE(r0.xyz[2].empty());
    EXPECT_EQ(r0.f.view(), "0512");
    EXPECT_EQ(list->records[1].g.view(), "01");
    EXPECT_TRUE(list->records[1].f.empty());
    EXPECT_EQ(list->records[2].xyz[0].view(), "12.5 co");  // seven characters, whatever they are
    // CoordValue stops at the decimal point, so the seven characters "12.5 co" read as 12.
    EXPECT_EQ(CoordValue(list->records[2].xyz[0]), 12);
    EXPECT_EQ(list->records[3].g.view(), "04");  // an empty line keeps the modal G
    EXPECT_TRUE(list->records[3].xyz[0].empty());
    // The unterminated last line is stored after the counted records.
    EXPECT_EQ(list->records[4].g.view(), "00");
    EXPECT_EQ(list->records[4].xyz[0].view(), "+000001");
}

// The limit counts every byte before the LF, CR included. 998 letters plus CR make 999 and pass;
// 999 letters plus CR make 1000 and fail.
TEST(ReadRecords, LineLengthLimit) {
    EXPECT_TRUE(ReadRecords(std::string(999, 'a') + "\n"));
    EXPECT_FALSE(ReadRecords(std::string(1000, 'a') + "\n"));
    EXPECT_FALSE(ReadRecords("G01\r\n" + std::string(1000, 'a')));  // also the last line
    EXPECT_TRUE(ReadRecords(std::string(998, 'a') + "\r\n"));       // the CR counts
    EXPECT_FALSE(ReadRecords(std::string(999, 'a') + "\r\n"));
}

// The unterminated "Output:" line is stored as a second record but leaves the count at 1. Even
// empty text yields one empty record with count 0.
TEST(ReadRecords, UnterminatedTraceLineDoesNotLowerTheCount) {
    const auto list = ReadRecords("G01X+000001F0512\r\nOutput: GlobalF=0 (0.0)");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count, 1u);
    EXPECT_EQ(list->records.size(), 2u);
    const auto empty = ReadRecords("");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->count, 0u);
    EXPECT_EQ(empty->records.size(), 1u);
}

// Fields come out as G, X, Y, Z, F, with empty ones left out (Z here) and CR LF at the end. An
// all-empty record is a bare CR LF.
TEST(WriteRecord, FieldsInOrderAndEmptyLine) {
    Record r;
    r.g.assign("01");
    r.xyz[0].assign("+000150");
    r.xyz[1].assign("-000020");
    r.f.assign("0512");
    EXPECT_EQ(Written(r), "G01X+000150Y-000020F0512\r\n");
    EXPECT_EQ(Written(Record{}), "\r\n");
}

// The sign comes from the template's first character, and a template without a sign gives '+'. The
// magnitude is zero-padded to six digits. An empty template with value 0 stays empty, and a
// seven-digit value is written bare.
TEST(MakeCoord, TemplateSignAndEmptySource) {
    Field<7> minus, plus, bare, empty;
    minus.assign("-000500");
    plus.assign("+000500");
    bare.assign("12.5");
    EXPECT_EQ(MakeCoord(minus, 42).view(), "-000042");
    EXPECT_EQ(MakeCoord(plus, 999999).view(), "+999999");
    EXPECT_EQ(MakeCoord(bare, 12).view(), "+000012");  // a digit is no sign: the value stays 12
    EXPECT_TRUE(MakeCoord(empty, 0).empty());
    Field<7> seven;
    seven.assign("1234567");
    EXPECT_EQ(MakeCoord(seven, 1234567).view(), "1234567");
}

// A coordinate's value and read-back check, kept from when its text is set, agree with its text:
// the value as CoordValue reads the text, and a record line holding a coordinate that passes
// the check reads it back unchanged.
TEST(Coord, KeptValueAndReadBackFollowTheText) {
    struct Row {
        const char* name;
        std::string text;
    } rows[] = {
        {"signed", "+001000"},
        {"negative", "-000500"},
        {"short", "+5"},
        {"decimal_and_comment", "12.5 co"},
        {"blanks_first", "  -0012"},
        {"seven_digits", "1234567"},
        {"word_letter_inside", "+00F612"},
        {"trace_letter_inside", "+0I0000"},
        {"nul_inside", std::string("+0\0-000", 7)},
        {"sign_alone", "-"},
        {"empty", ""},
    };
    for (const Row& row : rows) {
        Coord c;
        c.assign(row.text);
        EXPECT_EQ(c.view(), row.text) << row.name;
        // An empty text reads as 0 through the Coord, matching the value kept when the text was
        // set.
        EXPECT_EQ(CoordValue(c), row.text.empty() ? 0 : CoordValue(std::string_view(row.text))) << row.name;
        Record r;
        r.g.assign("01");
        r.xyz[1] = c;
        Record back;
        RecordReadBack readBack;
        ASSERT_TRUE(readBack.Next(r, back)) << row.name;
        const bool same = back.xyz[1].view() == c.view() && back.xyz[0].empty() && back.xyz[2].empty() &&
                          back.f.empty() && back.g == "01";
        // The check may refuse a text that happens to read back (a lone trace letter), never
        // pass one that does not.
        EXPECT_TRUE(same || !c.readsBackAsItself()) << row.name;
        // The written line read whole gives the same record.
        std::string line;
        WriteRecord(r, line);
        const auto list = ReadRecords(line);
        ASSERT_TRUE(list) << row.name;
        // Texts holding a trace letter or a NUL may not read back as one counted record, so the
        // comparison runs only when exactly one record was counted.
        if (list->count == 1) {
            EXPECT_EQ(list->records[0].xyz[1].view(), back.xyz[1].view()) << row.name;
            EXPECT_EQ(CoordValue(list->records[0].xyz[1]), CoordValue(back.xyz[1])) << row.name;
        }
    }
}

// The magnitudes straddle each digit-count boundary and go past six digits, where the text loses
// its sign.
TEST(MakeCoord, KeptValueIsTheTextsValue) {
    Coord minus, plus;
    minus.assign("-000500");
    plus.assign("+000500");
    for (std::uint32_t m :
         {0u, 7u, 99u, 100u, 9999u, 10000u, 123456u, 999999u, 1000000u, 9999999u, 12345678u}) {
        for (const Coord* source : {&minus, &plus}) {
            const Coord c = MakeCoord(*source, m);
            EXPECT_EQ(CoordValue(c), CoordValue(c.view())) << c.view();
            EXPECT_TRUE(c.readsBackAsItself()) << c.view();
        }
    }
    EXPECT_EQ(MakeCoord(minus, 123456).view(), "-123456");
    // Values above 999999 are capped at seven nines without a sign, so 12345678 becomes 9999999.
    EXPECT_EQ(MakeCoord(plus, 12345678).view(), "9999999");
}

// The first digit is a mode and is ignored. The second is an exponent e (1 and 2 are rejected),
// and the last two form a mantissa m with value m·10^(e−4), truncated. So 0350 gives 5, 0512 gives
// 120, and 0305 gives 0.
TEST(FeedWord, Decoding) {
    struct Row {
        const char* name;
        const char* word;
        std::optional<std::uint32_t> value;
    } rows[] = {
        {"zero", "0000", 0u},
        {"zero_with_digits_invalid", "0012", std::nullopt},
        {"exp3_truncates", "0305", 0u},
        {"exp3", "0350", 5u},
        {"exp4", "0442", 42u},
        {"exp5", "0512", 120u},
        {"exp6", "0612", 1200u},
        {"exp7", "0799", 99000u},
        {"mode_ignored", "4618", 1800u},
        {"exp1_invalid", "0112", std::nullopt},
        {"exp2_invalid", "0212", std::nullopt},
        {"letter_invalid", "0A12", std::nullopt},
        {"empty_invalid", "", std::nullopt},
        {"one_char_invalid", "0", std::nullopt},
        {"negative_invalid", "04-5", std::nullopt},
    };
    for (const Row& r : rows) EXPECT_EQ(DecodeFeedWord(r.word), r.value) << r.name;
}

// Only two significant digits are kept, truncated: 1234 is written as 12 with exponent 6 and reads
// back as 1200.
TEST(FeedWord, EncodingRoundsDownToTwoDigits) {
    EXPECT_EQ(EncodeFeedWord(5).view(), "0350");
    EXPECT_EQ(EncodeFeedWord(42).view(), "0442");
    EXPECT_EQ(EncodeFeedWord(1234).view(), "0612");
    EXPECT_EQ(EncodeFeedWord(0).view(), "0300");
    for (std::uint32_t v : {0u, 7u, 99u, 100u, 999u, 1800u, 65535u, 99999u}) {
        const auto back = DecodeFeedWord(EncodeFeedWord(v).view());
        ASSERT_TRUE(back) << v;
        std::uint32_t expect = v;
        // Zeroes the low digits until two significant ones remain. For 65535 this gives 65530,
        // then 65500, then 65000, and the loop stops because 65000 < 100000.
        for (std::uint32_t scale = 1; expect >= 100 * scale; scale *= 10)
            expect = v / (scale * 10) * (scale * 10);
        EXPECT_EQ(*back, v < 100 ? v : expect) << v;
    }
}

}  // namespace
