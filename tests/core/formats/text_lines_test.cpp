/*
 * Tests TextLines, an index of the lines of a text. Each line keeps its CR LF or LF, every LF
 * starts a new line even at the end, and the widest line is measured without its line end.
 * LineStart, CharsEnd and LineOf map between offsets and lines. Rebuild indexes new text, and
 * Update over an edited range must hold the same lines as a fresh index.
 */
#include "core/formats/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/formats/program_text.h"
#include "core/formats/program_text_detail.h"

using namespace vektrum;

namespace {

TEST(TextLines, LinesKeepTheirEndsAndTheWidestLeavesThemOut) {
    const std::string header(kHeaderLine);
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
        std::size_t widest;
    } cases[] = {
        {"empty", "", {""}, 0},
        {"header_only", header, {header, ""}, header.size() - 2},
        {"no_final_line_end", "ab\r\ncde", {"ab\r\n", "cde"}, 3},
        {"lf_without_cr", "abcd\nx\n", {"abcd\n", "x\n", ""}, 4},
        {"cr_inside_a_line_counts", "a\rb\r\n", {"a\rb\r\n", ""}, 3},
        {"blank_lines", "\r\n\r\nabc", {"\r\n", "\r\n", "abc"}, 3},
        // Longer than the 16 bytes the search takes at a time, and line ends on either side.
        {"lines_around_the_search_step",
         header + std::string(15, '1') + "\n" + std::string(16, '2') + "\r\n" + std::string(33, '3') +
             "\n\n4",
         {header, std::string(15, '1') + "\n", std::string(16, '2') + "\r\n", std::string(33, '3') + "\n",
          "\n", "4"},
         header.size() - 2},
    };
    // Both settings of wide compares must split the text alike.
    for (const bool wide : {true, false})
        for (const auto& c : cases) {
            detail::SetWideCompares(wide);
            SCOPED_TRACE(std::string(c.name) + (wide ? ", wide compares" : ", plain compares"));
            const TextLines t(c.text);
            // For "empty" that is a single empty line; for "header_only" it is the header and an
            // empty line after its LF.
            ASSERT_EQ(t.lineCount(), c.lines.size());
            for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(t.line(i), c.lines[i]) << i;
            EXPECT_EQ(t.line(c.lines.size()), "");  // out of range: nothing
            EXPECT_EQ(t.text(), c.text);
            // A lone CR does not end a line and counts toward the width, so "a\rb\r\n" has widest
            // 3.
            EXPECT_EQ(t.widestLine(), c.widest);
        }
    detail::SetWideCompares(true);
}

TEST(TextLines, OffsetsOfLinesAndTheirCharacters) {
    const std::string text = "ab\r\ncde\r\n";
    TextLines t(text);
    EXPECT_EQ(t.LineStart(1), 4u);
    EXPECT_EQ(t.CharsEnd(0), 2u);
    EXPECT_EQ(t.CharsEnd(1), 7u);
    EXPECT_EQ(t.CharsEnd(2), 9u);  // the empty last line
    const struct {
        std::size_t offset, line;
    } rows[] = {{0, 0}, {2, 0}, {3, 0}, {4, 1}, {8, 1}, {9, 2}, {100, 2}};
    for (const auto& r : rows) EXPECT_EQ(t.LineOf(r.offset), r.line) << r.offset;
    // A rebuilt index follows the new text.
    const std::string longer = text + "fghij";
    t.Rebuild(longer);
    EXPECT_EQ(t.lineCount(), 3u);
    EXPECT_EQ(t.line(2), "fghij");
    EXPECT_EQ(t.widestLine(), 5u);
}

// An index updated over a change holds the same lines as one built afresh; the widest line
// only grows.
TEST(TextLines, UpdateOverAChangeMatchesAFreshIndex) {
    const struct {
        const char* name;
        std::string before;
        std::size_t offset, oldLength;
        std::string inserted;
    } cases[] = {
        {"insert_a_line", "ab\r\ncd\r\nef", 4, 0, "xyz\r\n"},
        {"delete_a_line", "ab\r\ncd\r\nef", 4, 4, ""},
        {"replace_by_two_lines", "ab\r\ncd\r\nef", 4, 4, "1\r\n2345678\r\n"},
        {"join_across_a_line_end", "ab\r\ncd\r\nef", 2, 4, "-"},
        {"at_the_end_without_line_end", "ab\r\ncd", 6, 0, "\r\nlast"},
        {"at_the_start", "ab\r\ncd", 0, 0, "\r\n"},
        {"whole_text", "ab\r\ncd", 0, 6, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextLines kept(c.before);
        std::string after = c.before;
        after.replace(c.offset, c.oldLength, c.inserted);
        // Update takes the new text, where the change starts, how many old bytes it replaced and
        // how many new bytes took their place.
        kept.Update(after, c.offset, c.oldLength, c.inserted.size());
        const TextLines fresh(after);
        ASSERT_EQ(kept.lineCount(), fresh.lineCount());
        for (std::size_t i = 0; i < fresh.lineCount(); ++i) EXPECT_EQ(kept.line(i), fresh.line(i)) << i;
        EXPECT_EQ(kept.text(), after);
        // Removing the whole text leaves a fresh widest of 0, while the kept index may still hold
        // 2, so only greater-or-equal is checked.
        EXPECT_GE(kept.widestLine(), fresh.widestLine());
    }
}

}  // namespace
