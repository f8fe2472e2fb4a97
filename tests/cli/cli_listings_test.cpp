/*
 * Checks the hex and dnc listings against expected text, byte for byte, for the axis sets each
 * command accepts, and checks the failures the two share. A hex listing starts with the fixed
 * kLead line, then gives one line per step, padded to 110 characters by Hex110. A dnc listing
 * gives one line of 16 bytes per record, and with --records it can also write those bytes to a
 * file. On every failure stdout must stay empty, and a dnc run cut short by the product limit
 * writes no records file.
 */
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

// Pads or truncates a listing line to 110 characters and ends it with CR LF, so each expected line
// is 112 bytes long.
std::string Hex110(std::string s) {
    s.resize(110, ' ');
    return s + "\r\n";
}

// The line that opens every hex listing: 22 bytes including its CR LF.
const std::string kLead = "         0000  10   \r\n";

// The same three-axis file is listed with no --axes, with --axes 4 and with --axes=5, so both
// spellings of the option are covered. The expected lines differ in width for each axis set.
TEST(CliHex, ListingOfEachAxisSet) {
    // Two three-axis blocks "-1234 +0000 +0567, 1, 090, 3, 9, A".
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {"default_three_axes",
         {"hex", Data("listings_three.tnc")},
         kLead + Hex110("0000001  0001  01 02 03 04  00 00 00 00  00 05 06 07  01   00 09 00  03  09  11 ") +
             Hex110("0000002  0014  01 02 03 04  00 00 00 00  00 05 06 07  01   00 09 00  03  09  11 ")},
        // A and B columns of a three-axis text are blank: F0.
        {"four_axes",
         {"hex", "--axes", "4", Data("listings_three.tnc")},
         kLead + Hex110("0000001  0001  01 02 03 04  00 00 00 00  00 05 06 07  F0 F0 F0 F0  01  F0  00 09 00  03  09  11 ") +
             Hex110("0000002  0019  01 02 03 04  00 00 00 00  00 05 06 07  F0 F0 F0 F0  01  F0  00 09 00  03  09  11 ")},
        {"five_axes",
         {"hex", "--axes=5", Data("listings_three.tnc")},
         kLead +
             Hex110("0000001  0001  01 02 03 04  00 00 00 00  00 05 06 07  F0 F0 F0 F0  F0 F0 F0 F0  01  F0  00 09 00  03  09  11 ") +
             Hex110("0000002  001D  01 02 03 04  00 00 00 00  00 05 06 07  F0 F0 F0 F0  F0 F0 F0 F0  01  F0  00 09 00  03  09  11 ")},
    };
    for (const auto& c : cases) {
        const Result r = RunCli(c.args);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.name;
    }
}

TEST(CliHex, FinalIncompleteStepListedInFull) {
    // A code file whose frames 2-8 have no end mark: their block lines are 69 characters, so
    // the 70-character steps drift and the last one runs past the end of the text: its k cell
    // is 00 and its end cell 10.
    const Result r = RunCli({"hex", Data("listings_short_lines.nc")});
    EXPECT_EQ(r.status, 0) << r.err;
    // The lead line of 22 bytes plus eight step lines of 112 bytes each: 22 + 896 = 918 bytes.
    ASSERT_EQ(r.out.size(), 22u + 8 * 112);
    EXPECT_EQ(r.out.substr(22, 112), Hex110("0000001  0001  00 00 00 01  00 00 00 00  00 00 00 00  00   00 00 00  00  09  10 "));
    // The eighth step line starts at 22 + 7 × 112 = 806 and runs to the end of the output.
    EXPECT_EQ(r.out.substr(22 + 7 * 112),
              Hex110("0000000  0086  F0 FB 00 00  F0 FB 00 00  F0 F0 F0 F0  00   00 F0 F0  F0  00  10 "));
}

// Each dnc line shows one record as two groups of eight bytes. --axis names the axis to add to a
// three-axis file or to drop from a five-axis one. With four axes --axis is ignored, so the last
// case must give the same line as the worked example.
TEST(CliDnc, Listings) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {"worked_example",
         {"dnc", "--axes", "4", Data("listings_worked.tnc")},
         "0000001  0000  80 0C 40 06 00 00 00 00  00 0F 0A 01 20 22 01 00  \r\n"},
        // X -0012, Y +0034, Z -0056, f 810. Without --axis a zero A axis is added.
        {"three_axes_default_adds_A",
         {"dnc", Data("listings_three_dnc.tnc")},
         "0000001  0000  00 06 00 11 00 1C 00 00  00 0A 64 0A 00 25 01 00  \r\n"},
        {"three_axes_add_X",
         {"dnc", "--axis", "X", Data("listings_three_dnc.tnc")},
         "0000001  0000  00 00 00 06 00 11 00 1C  00 0A 64 0A 00 2A 01 00  \r\n"},
        // X 1, Y 2, Z 3, A 4, B -5. Without --axis B is dropped.
        {"five_axes_default_removes_B",
         {"dnc", Data("listings_five.tnc")},
         "0000001  0000  80 00 00 01 80 01 00 02  00 00 01 01 00 20 01 00  \r\n"},
        {"five_axes_remove_A",
         {"dnc", "--axis=A", Data("listings_five.tnc")},
         "0000001  0000  80 00 00 01 80 01 80 02  00 00 01 01 00 28 01 00  \r\n"},
        {"four_axes_ignore_axis",
         {"dnc", "--axis", "X", Data("listings_worked.tnc")},
         "0000001  0000  80 0C 40 06 00 00 00 00  00 0F 0A 01 20 22 01 00  \r\n"},
    };
    for (const auto& c : cases) {
        const Result r = RunCli(c.args);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.name;
    }
}

// With --records the raw bytes go to the named file and the listing goes to -o, which leaves
// stdout empty.
TEST(CliDnc, RecordsFile) {
    TempDir dir;
    const std::string bin = dir / "code.bin", lst = dir / "code.lst";
    const Result r = RunCli({"dnc", "--records", bin, "-o", lst, Data("listings_worked.tnc")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The length 16 is given explicitly because the record holds zero bytes, and a string built
    // from the literal alone would end at the first of them.
    EXPECT_EQ(Slurp(bin), std::string("\x80\x0C\x40\x06\x00\x00\x00\x00\x00\x0F\x0A\x01\x20\x22\x01\x00", 16));
    EXPECT_EQ(Slurp(lst), "0000001  0000  80 0C 40 06 00 00 00 00  00 0F 0A 01 20 22 01 00  \r\n");
    // A records file that cannot be written: failure.
    EXPECT_EQ(RunCli({"dnc", "--records", dir / "none/code.bin", Data("listings_worked.tnc")}).status, 1);
}

// Block 3 breaks the product limit, so the status is 1. The listing up to and including that block
// still reaches stdout, while the records file is never created.
TEST(CliDnc, ProductLimitListsEarlierLines) {
    TempDir dir;
    const std::string bin = dir / "code.bin";
    const Result r = RunCli({"dnc", "--records", bin, Data("listings_limit.tnc")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "0000001  0000  80 0C 00 00 00 00 00 00  00 05 0A 01 20 00 01 00  \r\n"
              "0000002  0010  80 0C 00 00 00 00 00 00  01 05 0A 01 20 00 01 00  \r\n"
              "0000003  0020  80 00 00 00 00 00 00 00  00 00 01 01 00 00 02 00  \r\n");
    EXPECT_EQ(r.err,
              "В кадре 3 произведение одной из координат перемещения и частоты отработки\n"
              "превышает допустимое число 2000. Дальнейшее преобразование файла невозможно.\n");
    // No cut-off DNC code is written.
    EXPECT_FALSE(fs::exists(bin));
}

// Each case must give its status, a part of its message on stderr and an empty stdout. --records
// exists for dnc only, and --axis B is refused on a three-axis file.
TEST(CliListings, FailuresAndUsage) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* err;
    } cases[] = {
        {"hex_missing_file", {"hex", "/nonexistent/p.tnc"}, 1, "Не могу открыть файл '/nonexistent/p.tnc'."},
        {"dnc_missing_file", {"dnc", "/nonexistent/p.tnc"}, 1, "Не могу открыть файл '/nonexistent/p.tnc'."},
        {"hex_bad_axes", {"hex", "--axes", "2", Data("listings_three.tnc")}, 2, "--axes"},
        {"dnc_bad_axes", {"dnc", "--axes", "6", Data("listings_three.tnc")}, 2, "--axes"},
        {"dnc_bad_axis", {"dnc", "--axis", "Q", Data("listings_three.tnc")}, 2, "--axis"},
        {"dnc_B_on_three_axes", {"dnc", "--axis", "B", Data("listings_three_dnc.tnc")}, 2, "--axis B"},
        {"hex_records_is_no_option", {"hex", "--records", "x", Data("listings_three.tnc")}, 2, "--records"},
        {"dnc_no_file", {"dnc"}, 2, "Usage:"},
    };
    for (const auto& c : cases) {
        const Result r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.name;
    }
}

}  // namespace
