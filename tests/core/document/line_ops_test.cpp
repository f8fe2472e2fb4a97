/*
 * Tests the caret-driven line edits of a program text made of a header line followed by CR LF
 * block lines. The edits cover finding the target line, inserting, replacing, deleting and
 * extracting lines, and renumbering columns 0-7. Each edit takes the text and a Caret, changes the
 * text in place and returns a LineEditResult; the tests check its caret and its changed flag.
 * InsertLine and ReplaceLine leave the caret on the following line, so repeated calls walk down
 * the text. Results are read back through Summary, which reduces each block line to its number and
 * X digits. One test flips the global wide-compares switch and sets it back at its end.
 */
#include "core/document/line_ops.h"

#include <gtest/gtest.h>

#include <string>

#include "block_lines.h"
#include "core/formats/program_text.h"
#include "core/formats/program_text_detail.h"

using namespace vektrum;

namespace {

// Copied once into a std::string so tests can append lines to it and use its size as the offset of
// the first block line.
const std::string kHeader(kHeaderLine);

// A block line numbered `number` whose X value is `x` (so lines can be told apart).
std::string Block(const char* number, const char* x) {
    // The plus sign is added in front so that a four-digit argument fills the X field as a sign
    // and digits: "0002" becomes "+0002".
    return test::Block({.number = number, .x = (std::string("+") + x).c_str()});
}

// A line the panel would build: block number columns blank.
std::string NewLine(const char* x) { return std::string(8, ' ') + Block("", x).substr(8); }

// Block number columns of every line after the header, and the X digits, as "1:0001 2:0002".
std::string Summary(const std::string& text) {
    std::string out;
    // Skips the header by starting after the first LF. When the text holds only the header, start
    // equals the size and the result is empty.
    std::size_t start = text.find('\n') + 1;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without an LF runs to the end of the text.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (!out.empty()) out += ' ';
        // Lines too short to hold the X digits, such as an empty line, are shown whole in brackets
        // with their CR included, as in "[\r]".
        if (line.size() < col::kX + 5) {
            out += "[" + line + "]";
        } else {
            std::string num = line.substr(0, 8);
            // Trims trailing blanks, so "12      " gives "12". An all-blank number gives ""
            // because npos + 1 wraps to 0.
            num.erase(num.find_last_not_of(' ') + 1);
            // Skips the sign at col::kX and takes the four digits after it.
            out += num + ":" + line.substr(col::kX + 1, 4);
        }
        start = end + 1;
    }
    return out;
}

// A caret anywhere in the header targets the first block line. A caret on a line's CR still
// belongs to that line, while a caret on its LF already targets the next line. Carets past the end
// clamp to the text size. A trailing line without an LF targets its own start. Text with no LF at
// all counts as header only, so "abc" gives 3.
TEST(TargetLine, FollowsTheCaretAndNeverTakesTheHeader) {
    const std::string text = kHeader + Block("1", "0001") + Block("2", "0002");
    // b1 is where the first block starts and b2 where the second starts, since every Block line is
    // kBlockLineLength long.
    const std::size_t b1 = kHeader.size(), b2 = b1 + kBlockLineLength;
    struct Case {
        const char* name;
        std::string text;
        std::size_t caret;
        std::size_t start;
    } cases[] = {
        {"caret_at_text_start_is_in_the_header", text, 0, b1},
        {"caret_in_header", text, 30, b1},
        {"caret_on_header_lf", text, b1 - 1, b1},
        {"caret_at_block_start", text, b2, b2},
        {"caret_inside_block", text, b2 + 20, b2},
        {"caret_on_block_cr", text, b2 - 2, b1},
        {"caret_on_block_lf", text, b2 - 1, b2},
        {"caret_at_end_after_lf", text, text.size(), text.size()},
        {"caret_past_end", text, text.size() + 5, text.size()},
        {"caret_at_end_of_unterminated_line", text + "12345", text.size() + 5, text.size()},
        {"header_alone", kHeader, 10, kHeader.size()},
        {"text_without_lf", "abc", 1, 3},
        {"empty_text", "", 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TargetLineStart(c.text, Caret{c.caret}), c.start) << c.name;
    // InsertPosition agrees with TargetLineStart here: the end stays the end, and a caret in the
    // header gives b1.
    EXPECT_EQ(InsertPosition(text, Caret{text.size()}), text.size());
    EXPECT_EQ(InsertPosition(text, Caret{5}), b1);
}

// A block line counts only once its LF is present: the header plus "1       +00" has a single line
// end, so the result is false.
TEST(HasBlockLines, CountsTwoLineEnds) {
    EXPECT_FALSE(HasBlockLines(""));
    EXPECT_FALSE(HasBlockLines(kHeader));
    EXPECT_FALSE(HasBlockLines(kHeader + "1       +00"));
    EXPECT_TRUE(HasBlockLines(kHeader + Block("1", "0001")));
}

// Each insert returns the caret just after the line it added, so feeding that caret back places
// the next line below it. Renumbering fills the blank number columns of NewLine, giving 1, 2 and
// 3.
TEST(InsertLine, ThreeLinesInARowFollowEachOther) {
    std::string text = kHeader;
    Caret caret{12};  // in the header line
    for (const char* x : {"0001", "0002", "0003"}) {
        const LineEditResult r = InsertLine(text, caret, NewLine(x));
        EXPECT_TRUE(r.changed);
        caret = r.caret;
    }
    EXPECT_EQ(Summary(text), "1:0001 2:0002 3:0003");
    EXPECT_EQ(caret.offset, text.size());  // after the line inserted last
    EXPECT_EQ(text.size(), kHeader.size() + 3 * kBlockLineLength);
}

// The new line goes in front of the target line and the numbers after it shift up by one. The
// returned caret is the start of the line after the inserted one; for the header case that is b1 +
// kBlockLineLength.
TEST(InsertLine, PlacesAndRenumbers) {
    const std::string base = kHeader + Block("1", "0001") + Block("2", "0002");
    const std::size_t b2 = kHeader.size() + kBlockLineLength;
    struct Case {
        const char* name;
        std::size_t caret;
        const char* summary;
        std::size_t caretAfter;
    } cases[] = {
        {"caret_in_header_goes_after_header", 3, "1:0009 2:0001 3:0002", kHeader.size() + kBlockLineLength},
        {"caret_inside_second_block_goes_before_it", b2 + 30, "1:0001 2:0009 3:0002", b2 + kBlockLineLength},
        {"caret_at_end_appends", base.size(), "1:0001 2:0002 3:0009", base.size() + kBlockLineLength},
    };
    for (const auto& c : cases) {
        std::string text = base;
        const LineEditResult r = InsertLine(text, Caret{c.caret}, NewLine("0009"));
        EXPECT_EQ(Summary(text), c.summary) << c.name;
        EXPECT_EQ(r.caret.offset, c.caretAfter) << c.name;
    }
}

TEST(ReplaceLine, ReplacesTheTargetAndMovesToTheNextLine) {
    std::string text = kHeader + Block("1", "0001") + Block("2", "0002") + Block("3", "0003");
    const std::size_t b2 = kHeader.size() + kBlockLineLength;
    LineEditResult r = ReplaceLine(text, Caret{b2 + 4}, NewLine("0008"));
    EXPECT_EQ(Summary(text), "1:0001 2:0008 3:0003");
    EXPECT_EQ(r.caret.offset, b2 + kBlockLineLength);
    r = ReplaceLine(text, r.caret, NewLine("0009"));  // pressing again replaces the following line
    EXPECT_EQ(Summary(text), "1:0001 2:0008 3:0009");
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(text.size(), kHeader.size() + 3 * kBlockLineLength);
}

// With no block line to replace, the new line is appended after the header and numbered 1.
TEST(ReplaceLine, HeaderAloneGetsTheFirstBlock) {
    std::string text = kHeader;
    const LineEditResult r = ReplaceLine(text, Caret{0}, NewLine("0005"));
    EXPECT_EQ(text, kHeader + Block("1", "0005"));
    EXPECT_EQ(r.caret.offset, text.size());
}

// The line after the last line end has no number columns to keep: the whole new line is
// appended instead of its columns 8.. alone, which renumbering would then write over.
TEST(ReplaceLine, CaretAfterLastLineEndAppendsAWholeLine) {
    std::string text = kHeader + Block("1", "0001");
    ReplaceLine(text, Caret{text.size()}, NewLine("0005"));
    EXPECT_EQ(text, kHeader + Block("1", "0001") + Block("2", "0005"));
}

TEST(ReplaceLine, EmptyLineIsReplacedByAWholeLine) {
    const std::string empty = "\r\n";
    std::string text = kHeader + Block("1", "0001") + empty + Block("2", "0002");
    ReplaceLine(text, Caret{kHeader.size() + kBlockLineLength}, NewLine("0005"));
    EXPECT_EQ(text, kHeader + Block("1", "0001") + Block("2", "0005") + Block("3", "0002"));
}

// A caret in the header deletes the first block line, as TargetLineStart would pick it. The caret
// is left where the removed line began. With the caret at the end there is no line to delete, and
// neither the text nor the caret moves.
TEST(DeleteLine, RemovesTheTargetLine) {
    const std::string base = kHeader + Block("1", "0001") + Block("2", "0002") + Block("3", "0003");
    const std::size_t b2 = kHeader.size() + kBlockLineLength;
    struct Case {
        const char* name;
        std::size_t caret;
        const char* summary;
        std::size_t caretAfter;
    } cases[] = {
        {"caret_in_header_deletes_first_block", 7, "1:0002 2:0003", kHeader.size()},
        {"caret_in_second_block", b2 + 50, "1:0001 2:0003", b2},
        {"caret_at_end_deletes_nothing", base.size(), "1:0001 2:0002 3:0003", base.size()},
    };
    for (const auto& c : cases) {
        std::string text = base;
        const LineEditResult r = DeleteLine(text, Caret{c.caret});
        EXPECT_EQ(Summary(text), c.summary) << c.name;
        EXPECT_EQ(r.caret.offset, c.caretAfter) << c.name;
    }
}

// A selection over several lines deletes them all in one piece; a selection that ends at the
// start of a line leaves that line.
TEST(DeleteLines, RemovesEveryLineTheSelectionTouches) {
    const std::string base =
        kHeader + Block("1", "0001") + Block("2", "0002") + Block("3", "0003") + Block("4", "0004");
    const std::size_t b1 = kHeader.size(), b2 = b1 + kBlockLineLength, b3 = b2 + kBlockLineLength,
                      b4 = b3 + kBlockLineLength;
    // Worked: from_header_to_third_block runs from offset 5 to inside block 3, so blocks 1 to 3 go
    // and block 4 is renumbered 1. all_blocks ends on block 4's CR, so block 4 goes too and only
    // the header remains. to_the_end ends at the text size, which is the start of no line, so only
    // blocks 3 and 4 go.
    struct Case {
        const char* name;
        std::size_t from, to;
        const char* summary;
    } cases[] = {
        {"inside_one_line", b2 + 3, b2 + 20, "1:0001 2:0003 3:0004"},
        {"two_lines", b2 + 3, b3 + 3, "1:0001 2:0004"},
        {"from_header_to_third_block", 5, b3 + 60, "1:0004"},
        {"ending_at_a_line_start", b1, b3, "1:0003 2:0004"},
        {"backwards_order", b3 + 3, b1 + 3, "1:0004"},
        {"to_the_end", b3 + 1, base.size(), "1:0001 2:0002"},
        {"all_blocks", 0, b4 + kBlockLineLength - 2, ""},
    };
    for (const auto& c : cases) {
        std::string text = base;
        const LineEditResult r = DeleteLines(text, Caret{c.from}, Caret{c.to});
        EXPECT_EQ(Summary(text), c.summary) << c.name;
        EXPECT_TRUE(r.changed) << c.name;
        // removed holds exactly the deleted bytes, one contiguous span whose size is the drop in
        // text length.
        EXPECT_EQ(r.edit.removed.size(), base.size() - text.size()) << c.name;
    }
}

// With no block line present nothing is removed, and changed is false.
TEST(DeleteLine, HeaderAloneStaysUnchanged) {
    std::string text = kHeader;
    const LineEditResult r = DeleteLine(text, Caret{3});
    EXPECT_EQ(text, kHeader);
    EXPECT_FALSE(r.changed);
}

// A full block line comes back without its CR LF, which is 68 characters. The default line is
// returned only when no line follows the header; an empty line that does exist gives an empty
// string.
TEST(ExtractLine, GivesTheTargetLineOrTheDefault) {
    const std::string text = kHeader + Block("1", "0001") + Block("2", "0002");
    const std::string b2 = Block("2", "0002");
    const std::size_t at2 = kHeader.size() + kBlockLineLength;
    EXPECT_EQ(ExtractLine(kHeader, Caret{0}), kDefaultBlockLine) << "header alone";
    EXPECT_EQ(ExtractLine(kHeader + "\r\n", Caret{0}), "") << "header and one empty line";
    EXPECT_EQ(ExtractLine(text, Caret{2}), Block("1", "0001").substr(0, 68)) << "caret in header";
    EXPECT_EQ(ExtractLine(text, Caret{at2 + 12}), b2.substr(0, 68)) << "caret in second block";
    EXPECT_EQ(ExtractLine(text, Caret{text.size()}), "") << "caret after the last line end";
    const std::string longLine = kHeader + std::string(150, '1') + "\r\n" + Block("2", "0002");
    // A 150-character line comes back as its first 99 characters.
    EXPECT_EQ(ExtractLine(longLine, Caret{0}).size(), 99u) << "long line cut to the panel's buffer";
}

// Each number is written left-aligned and padded with blanks over all eight columns, overwriting
// the eight nines: 7 becomes "7       " and 12 becomes "12      ".
TEST(RenumberLines, NumbersAreLeftAlignedInEightColumns) {
    std::string text = kHeader;
    for (int i = 0; i < 12; ++i) text += Block("99999999", "0001");
    RenumberLines(text, Caret{0});
    const std::size_t line7 = kHeader.size() + 6 * kBlockLineLength;
    const std::size_t line12 = kHeader.size() + 11 * kBlockLineLength;
    EXPECT_EQ(text.substr(line7, 8), "7       ");
    EXPECT_EQ(text.substr(line12, 8), "12      ");
}

// A line after an empty line keeps its number while the count goes on; the empty line is
// not written over (its line end stays).
TEST(RenumberLines, ShortLinesNeitherCountNorAreOverwritten) {
    // Worked: the line after "\r" keeps 12 and is not counted, the next block gets 2, and the
    // block after "12345\r" keeps 4. "12345\r" itself has its CR within its first eight columns,
    // so it is left as it is.
    std::string text = kHeader + Block("5", "0001") + "\r\n" + Block("12", "0002") + Block("1", "0003") +
                       "12345\r\n" + Block("4", "0004");
    RenumberLines(text, Caret{0});
    EXPECT_EQ(Summary(text), "1:0001 [\r] 12:0002 2:0003 [12345\r] 4:0004");
}

// A trailing line without an LF is removed, and the caret that was inside it moves to the new end.
// A second call finds nothing to do.
TEST(RenumberLines, DropsALastLineWithoutLineEndAndKeepsTheCaretInside) {
    std::string text = kHeader + Block("1", "0001") + "1       +0002";
    const LineEditResult r = RenumberLines(text, Caret{text.size() - 1});
    EXPECT_EQ(text, kHeader + Block("1", "0001"));
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(r.caret.offset, text.size());
    EXPECT_FALSE(RenumberLines(text, Caret{0}).changed);
}

}  // namespace

// Renumbering searches line ends many bytes at a time (wide compares) or with the C
// library's search, and counts the numbers up in place; the rule it keeps is written here
// byte by byte: after every LF whose line is longer than 10 characters the next line's
// columns 0-7 get the count, unless a CR or LF stands in them.
TEST(RenumberLines, LineEndsAnywhereAreFoundAsOneByOne) {
    // prev holds the index of the previous LF (0 before the first one), so for every line after
    // the first, i - prev is the line length plus one. A line "012345678" gives 10, and the line
    // after it keeps its columns; "0123456789" gives 11, and the line after it is numbered.
    auto byteByByte = [](std::string text) {
        std::size_t count = 0, prev = 0;
        for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1)) {
            const std::size_t from = i + 1;
            // room needs eight bytes before the end of the text, none of them a CR or an LF.
            bool room = from + 8 <= text.size();
            for (std::size_t j = from; room && j < from + 8; ++j) room = text[j] != '\n' && text[j] != '\r';
            if (room && i - prev > 10) {
                const std::string n = std::to_string(++count);
                // The count is padded with blanks and cut to eight characters.
                text.replace(from, 8, (n + "        ").substr(0, 8));
            }
            prev = i;
        }
        return text;
    };
    const std::string b = Block("7", "0001");
    const struct {
        const char* name;
        std::string text;
    } rows[] = {
        {"lines_of_every_length_around_the_search_step",
         [&] {
             std::string t = kHeader;
             // Each round adds a line of len bytes, from 0 to 39, so LFs fall at every short
             // distance from the previous LF that a wide compare can meet.
             for (std::size_t len = 0; len < 40; ++len) t += b.substr(0, len) + "\n" + b;
             return t;
         }()},
        {"cr_inside_the_number_columns", kHeader + b + "12\r45678" + b.substr(8) + b},
        {"lf_alone_after_ten_characters", kHeader + "0123456789\n" + b + "01234567890\n" + b},
        {"last_line_with_and_without_room", kHeader + b + "1234567" + std::string("\n") + b + "12345678"},
        {"numbers_past_ten_thousand",
         [&] {
             std::string t = kHeader;
             // 10,050 block lines push the count to five digits.
             for (int i = 0; i < 10'050; ++i) t += b;
             return t;
         }()},
    };
    // Every row runs with wide compares both on and off. The switch is global, so it is set back
    // to true afterwards for the tests that follow.
    for (const bool wide : {true, false}) {
        detail::SetWideCompares(wide);
        for (const auto& row : rows) {
            std::string text = row.text;
            RenumberColumns(text);
            EXPECT_EQ(text, byteByByte(row.text))
                << row.name << (wide ? ", wide compares" : ", plain compares");
        }
    }
    detail::SetWideCompares(true);
}

// Renumbering from an offset takes the count up from the block line before it; where that
// line shows no count it renumbers from the start. Either way the text comes out as
// renumbering the whole text gives it.
TEST(RenumberLines, FromAnOffsetAsFromTheStart) {
    // A fully renumbered 30-line text is the base. Each row inserts text at one point and
    // renumbers from the offset given for that row.
    const std::string b = Block("7", "0001");
    std::string numbered = kHeader;
    for (int i = 0; i < 30; ++i) numbered += b;
    RenumberColumns(numbered);
    const std::size_t line12 = kHeader.size() + 11 * kBlockLineLength;
    // Inserts `with` at `at` without removing anything.
    auto edited = [&](std::size_t at, std::string_view with) {
        std::string t = numbered;
        t.replace(at, 0, with);
        return t;
    };
    // The short_line and line_without_a_number rows put a line with no readable count right before
    // the offset, which sends the renumbering back to the start. lines_after_the_offset_unnumbered
    // adds short lines whose neighbours must keep their columns.
    const struct {
        const char* name;
        std::string text;
        std::size_t offset;
    } rows[] = {
        {"line_inserted_in_the_middle", edited(line12, b), line12},
        {"offset_inside_a_line", edited(line12 + 20, "+0002"), line12 + 20},
        {"offset_in_the_first_block", edited(kHeader.size() + 3, "99"), kHeader.size() + 3},
        {"offset_in_the_header", edited(5, "x"), 5},
        {"short_line_before_the_offset", edited(line12, "\r\n" + b), line12 + 2},
        {"line_without_a_number_before_the_offset", edited(line12, "abcdefghijklmn\r\n" + b), line12 + 16},
        {"lines_after_the_offset_unnumbered", edited(line12, "\r\n" + b + "12345\r\n" + b), line12},
        {"offset_at_the_end", numbered + b, numbered.size()},
    };
    for (const auto& row : rows) {
        std::string from = row.text, whole = row.text;
        // Both the returned value and the resulting text must match renumbering the whole text.
        EXPECT_EQ(RenumberColumnsFrom(from, row.offset), RenumberColumns(whole)) << row.name;
        EXPECT_EQ(from, whole) << row.name;
    }
}
