// The binary code file: the code image shared by the writer and the listings, the writer,
// the reader used for opened files and the reading of the ISO import's code file.
#pragma once

#include "core/formats/program_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vektrum::inline core::inline formats {

inline constexpr std::uint8_t kLeadByte = 0x10;
inline constexpr std::uint8_t kEndK = 0x10;
inline constexpr std::uint8_t kEndA = 0x11;

// Frame length of an axis set: 19, 24 or 28 bytes.
constexpr std::size_t FrameLength(AxisSet s) {
    return s == AxisSet::Three ? 19 : s == AxisSet::Four ? 24 : 28;
}
constexpr std::size_t kMaxFrameLength = 28;

// Where the blocks of a program text lie, as the code image sees them: the first block
// starts right after the first LF and every block is a 70-character step from there.
struct BlockLayout {
    bool hasLead = false;    // the text has an LF (and so a lead byte)
    std::size_t first = 0;   // text offset of the first block step
    std::size_t count = 0;   // number of 70-character steps starting inside the text

    std::size_t BlockStart(std::size_t i) const { return first + i * kBlockLineLength; }
};
BlockLayout LayoutOf(std::string_view text);

// Forms the code frame of the block step starting at text offset `start`, by the writer's
// column rules: digits are the character minus '0' mod 256, columns past the end give 0 and
// an end byte past the end gives 0x10. Writes FrameLength(axes) bytes; returns that count.
std::size_t FormFrame(std::string_view text, std::size_t start, AxisSet axes, std::uint8_t* out);

// FormFrame for a step that holds a whole block line (`line` has kBlockLineLength bytes), with
// the axis set fixed at compile time: four digit columns at a time.
template <AxisSet A>
inline void FormLineFrame(const char* line, std::uint8_t* out) {
    auto digits4 = [line](std::size_t c, std::uint8_t* o) {
        std::uint32_t v;
        std::memcpy(&v, line + c, 4);
        v = ((v | 0x80808080u) - 0x30303030u) ^ (~v & 0x80808080u);  // each byte minus 0x30
        std::memcpy(o, &v, 4);
    };
    constexpr std::size_t axisCols[5] = {col::kX + 1, col::kY + 1, col::kZ + 1, col::kA + 1, col::kB + 1};
    std::uint8_t* o = out;
    for (std::size_t a = 0; a < static_cast<std::size_t>(A); ++a, o += 4) digits4(axisCols[a], o);
    *o++ = static_cast<std::uint8_t>(line[col::kSign1] - 0x30);
    if constexpr (HasA(A)) *o++ = static_cast<std::uint8_t>(line[col::kSign2] - 0x30);
    digits4(col::kF, o);  // f, and one byte that p overwrites
    o += 3;
    *o++ = static_cast<std::uint8_t>(line[col::kP] - 0x30);
    *o++ = static_cast<std::uint8_t>(line[col::kK] - 0x30);
    *o = line[col::kEnd] == 'A' ? kEndA : kEndK;
}

// Byte offset of block i's frame in the code image (1 for the first block).
constexpr std::size_t FrameOffset(std::size_t i, AxisSet axes) { return 1 + i * FrameLength(axes); }

// The whole code file of a program text with the given axis set. Empty for a text without LF.
std::string WriteCodeFile(std::string_view text, AxisSet axes);

struct CodeFile {
    std::string text;  // header line + block lines
    AxisSet axes = AxisSet::Three;
};

// Reads an opened file as a code file; nullopt when it is not one.
std::optional<CodeFile> ReadCodeFile(std::span<const std::uint8_t> data);
std::optional<CodeFile> ReadCodeFile(std::string_view data);

// The ISO import's code file: four-axis frames read from the whole file, block lines only
// (no header). `passed` says whether the file passed the test (every byte two decimal
// nibbles and longer than 24 bytes); when it did not, `lines` is empty.
struct IsoCodeFile {
    bool passed = false;
    std::string lines;
};
IsoCodeFile ReadIsoCodeFile(std::span<const std::uint8_t> data);
IsoCodeFile ReadIsoCodeFile(std::string_view data);
// The same, appending the block lines straight to `text` (a document's text after its header);
// returns whether the file passed the test.
bool AppendIsoCodeFile(std::string_view data, std::string& text);

}  // namespace vektrum::core::formats
