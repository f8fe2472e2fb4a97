// The code listing ("ДЛК-9" page): the code image of a program text as a hex listing, one
// lead line and one line per 70-character block step.
//
//   lead line:   "         0000  10" padded to 20 characters, CR LF
//   block line:  "%7.7u  %4.4X  " (block number read from columns 0-7, frame offset), then the
//                frame's cells "%2.2X " in groups X | Y | Z | [A |] [B |] sign1 [sign2] | f | p | k | end,
//                each group followed by one more blank; padded to 110 characters, CR LF.
//                A line that would be longer (five axes with an offset of six or more hex
//                digits) loses only its trailing blank, never a cell.
//
// The listing refers to the text it lists and forms each line from the text's block step when
// the line is asked for, so that building it costs nothing and a page shows at once however
// large the program. The text must stay alive and unchanged while the listing is used: after
// a change, Rebuild it over the text as it is now. The whole listing of a large text is
// written in contiguous pieces on several threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/formats/code_file.h"
#include "core/formats/line_source.h"
#include "core/formats/program_text.h"

namespace vektrum::inline core::inline listings {

inline constexpr std::size_t kHexLeadLineLength = 22;   // 20 characters + CR LF
inline constexpr std::size_t kHexBlockLineWidth = 110;  // characters before CR LF

class HexListing final : public LineSource {
public:
    HexListing() = default;  // the listing of an empty text: no lines
    // The listing of `text` with the frame layout of `axes` (the panel's A and B). A text
    // without LF (an empty one too) has no lines.
    HexListing(std::string_view text, AxisSet axes) { Rebuild(text, axes); }
    // A temporary text would be gone before the first line is asked for.
    HexListing(std::string&&, AxisSet) = delete;
    // The listing of `text` from now on (after the text it listed changed, or another one).
    void Rebuild(std::string_view text, AxisSet axes);

    AxisSet axes() const { return axes_; }
    bool hasLead() const { return layout_.hasLead; }  // the text had an LF
    std::size_t blockCount() const { return layout_.count; }

protected:
    // 0 without LF, otherwise 1 (the lead line) + blockCount().
    std::size_t DoLineCount() const override { return layout_.hasLead ? 1 + layout_.count : 0; }
    std::size_t DoAppendLine(std::size_t i, std::string& out) const override;
    std::size_t DoWidestLine() const override;
    TextBuffer DoText() const override;

private:
    std::uint32_t NumberOf(std::size_t block) const;

    std::string_view text_;
    AxisSet axes_ = AxisSet::Three;
    BlockLayout layout_;
    std::size_t wholeSteps_ = 0;  // block steps that hold a whole 70-character line
};

// The block number at the start of a block step: the first 8 characters (fewer at the end of
// the text) read as a decimal number, leading blanks skipped, stopping at the first character
// that is not a digit; 0 when there is none.
std::uint32_t ReadBlockNumber(std::string_view text, std::size_t start);

}  // namespace vektrum::inline core::inline listings
