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
// The listing keeps its own copy of the code image and the block numbers, so it does not
// refer to the text it was built from; lines are formatted when asked for. A large text is
// read, and its whole listing written, in contiguous pieces on several threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/formats/line_source.h"
#include "core/formats/program_text.h"

namespace vektrum::inline core::inline listings {

inline constexpr std::size_t kHexLeadLineLength = 22;   // 20 characters + CR LF
inline constexpr std::size_t kHexBlockLineWidth = 110;  // characters before CR LF

class HexListing final : public LineSource {
public:
    HexListing() = default;  // the listing of an empty text: no lines
    // Builds the listing of `text` with the frame layout of `axes` (the panel's A and B).
    // A text without LF has no lines. An empty text also has none: the view keeps what it
    // showed before in that case (check text.empty() before replacing the listing).
    HexListing(std::string_view text, AxisSet axes);
    // The listing of `text` formed again in this listing's own arrays when they are large
    // enough, so that the listing after an edit touches no fresh memory; the same lines as a
    // listing built anew.
    void Rebuild(std::string_view text, AxisSet axes);

    AxisSet axes() const { return axes_; }
    bool hasLead() const { return hasLead_; }  // the text had an LF
    std::size_t blockCount() const { return blocks_; }
    // The code image: lead byte 0x10 and one frame per block (what WriteCodeFile writes).
    std::span<const std::uint8_t> codeImage() const { return {image_.get(), imageSize_}; }

protected:
    // 0 without LF, otherwise 1 (the lead line) + blockCount().
    std::size_t DoLineCount() const override { return hasLead_ ? 1 + blocks_ : 0; }
    std::size_t DoAppendLine(std::size_t i, std::string& out) const override;
    std::size_t DoWidestLine() const override;
    TextBuffer DoText() const override;

private:
    AxisSet axes_ = AxisSet::Three;
    bool hasLead_ = false;
    std::size_t blocks_ = 0;
    std::size_t imageSize_ = 0;
    std::size_t imageRoom_ = 0, numbersRoom_ = 0;  // what the arrays can hold
    // Written once by the pieces that form them, never filled first.
    std::unique_ptr<std::uint8_t[]> image_;     // lead byte + frames
    std::unique_ptr<std::uint32_t[]> numbers_;  // block number read from columns 0-7 of each block
};

// The block number at the start of a block step: the first 8 characters (fewer at the end of
// the text) read as a decimal number, leading blanks skipped, stopping at the first character
// that is not a digit; 0 when there is none.
std::uint32_t ReadBlockNumber(std::string_view text, std::size_t start);

}  // namespace vektrum::inline core::inline listings
