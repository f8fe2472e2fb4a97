// Line operations of the text view: inserting, extracting, replacing and deleting one block
// line at the caret, renumbering the blocks, and the queries the editing panel needs.
//
// They work on the program text as bytes (Windows-1251, lines ending CR LF) and edit it in
// place: a program reaches about 70 MB, so no copy of the text is made. Every operation is
// linear in the size of the text; renumbering is a single pass.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vektrum::inline core::inline document {

// The caret (the start of the selection) in the program text, as a byte offset from the
// start of the text: 0 .. text.size(). The text view converts it to and from its own
// (line, column) position. A distinct type so that it is not mixed up with a block number,
// a line number or a column.
struct Caret {
    std::size_t offset = 0;
    friend constexpr bool operator==(Caret, Caret) = default;
};

// One replacement in the text: `removed` (the bytes that stood at `offset`) gave way to
// `inserted`.
struct TextEdit {
    std::size_t offset = 0;
    std::string removed;
    std::string inserted;
};

// What an editing operation did: where the caret stands afterwards, and whether any byte of
// the text changed (the view raises its revision and sets the modified flag when it did).
// The line operations also say which replacement they made before renumbering, and what the
// renumbering cut off (a last line without line end): enough to take the operation back
// when renumbering is recomputed.
struct LineEditResult {
    Caret caret;
    bool changed = false;
    TextEdit edit;
    std::string dropped;
    // The text after the operation is numbered clean (see Numbering), as its renumbering saw
    // in passing; false claims nothing.
    bool clean = false;
};

// What a line operation may take for granted about the text it is given: with `clean`, every
// line renumbering numbers stands numbered as it numbers them and no line is left alone after
// a line too short to count (NumberingDifferences finds nothing). Renumbering then starts at
// the operation's replacement instead of the top of the text: the same text results.
struct Numbering {
    bool clean = false;
};

// The offset of the target line's start for extraction, replacement and deletion:
//  - caret at the very end: the last line (after the last LF; the end itself when the text
//    ends with LF);
//  - caret on a LF: the line that starts after it;
//  - otherwise the line holding the caret.
// The first line (the header) is never the target: the second line is taken instead (the
// offset after the first LF, or the end of the text when it has no LF).
std::size_t TargetLineStart(std::string_view text, Caret caret);

// Where InsertLine puts a new line: the end of the text for a caret at the end, otherwise
// TargetLineStart.
std::size_t InsertPosition(std::string_view text, Caret caret);

// True when the text holds a block line: at least two LFs (the text control's line count of
// three or more). The panel's check boxes A and B are locked then. Constant time on a
// well-formed program (the search stops at the second LF).
bool HasBlockLines(std::string_view text);

// Inserts a whole block line (70 characters with CR LF, built by the panel) at
// InsertPosition, then renumbers. The caret ends at the start of the line after the new one.
LineEditResult InsertLine(std::string& text, Caret caret, std::string_view line, Numbering before = {});

// Replaces the target line's columns 8 onwards (through its LF) with the line's columns 8..69;
// the old block number columns stay, then renumbering rewrites them. A target line that is
// too short to have block number columns (the empty line after the header line alone or
// after the last line end, or an empty line) is replaced by the whole new line, so a line of
// the right length always results. The caret ends at the start of the following line.
LineEditResult ReplaceLine(std::string& text, Caret caret, std::string_view line, Numbering before = {});

// Deletes every line from the target line of `from` through the target line of `to` (the
// selection's start and end) with their line ends, in one piece, then renumbers. The caret
// ends at the start of the line that took their place. With from == to it is DeleteLine.
LineEditResult DeleteLines(std::string& text, Caret from, Caret to, Numbering before = {});

// Deletes the target line with its line end, then renumbers. With the header line alone
// nothing is deleted. The caret ends at the start of the line that took the deleted line's
// place.
LineEditResult DeleteLine(std::string& text, Caret caret, Numbering before = {});

// The line the panel extracts into its fields: the target line without its line end (at
// most 99 characters), or the default block line when the text has fewer than three lines
// (two LFs). Columns beyond the returned string count as empty.
std::string ExtractLine(std::string_view text, Caret caret);

// The block number a line's columns 0-7 hold (digits from column 0, then blanks up to column
// 8, the line long enough to hold them), nullopt for any other line.
std::optional<std::size_t> BlockNumber(std::string_view line);
// The offset of the first line after the header line whose block number is `number`; nullopt
// when there is none. One pass at most.
std::optional<std::size_t> BlockLineStart(std::string_view text, std::size_t number);

// Renumbers the blocks in one pass: after every LF whose line is longer than 10 characters
// the following line's columns 0-7 receive the running count (decimal, left-aligned, padded
// with blanks). Short lines (empty lines) neither count nor are written over, and a line
// that has fewer than 8 characters before its line end is not written over either, so a
// line end is never overwritten. A last line without line end is dropped. The caret is
// kept, limited to the new end of the text.
LineEditResult RenumberLines(std::string& text, Caret caret);

// The number columns alone: what RenumberLines writes, the last line without line end
// included (when it has room), nothing dropped. True when a byte changed.
bool RenumberColumns(std::string& text);

// RenumberColumns for a text whose lines before `offset` stand as renumbering numbers them,
// with no line among them that renumbering leaves alone or that is too short to count (as
// NumberingDifferences finds none): the count is taken up from the last block line before
// `offset` instead of counted from the start. Falls back to the whole pass where that line
// does not show its count.
bool RenumberColumnsFrom(std::string& text, std::size_t offset);

// A line's number columns as they stood before renumbering wrote over them.
struct NumberColumns {
    std::size_t offset = 0;
    char bytes[8] = {};
    std::size_t length = 8;  // fewer for a last line without line end that is shorter
};
// The lines whose number columns RenumberColumns would change, and those it leaves alone
// though they have room for a number (after a line too short to count), with their present
// bytes: what recomputing the numbers cannot give back. A last line without line end that has
// no room is kept too: a line added after it makes room. Empty for a program numbered as
// renumbering numbers it and without short lines.
std::vector<NumberColumns> NumberingDifferences(std::string_view text);

}  // namespace vektrum::inline core::inline document
