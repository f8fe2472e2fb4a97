#include "core/listings/hex_listing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "core/formats/code_file.h"
#include "core/formats/pieces.h"
#include "core/listings/listing_format.h"

namespace vektrum::inline core::inline listings {
namespace {

constexpr std::string_view kLeadLine = "         0000  10   \r\n";
static_assert(kLeadLine.size() == kHexLeadLineLength);

// The part of a block line after the offset: every frame cell "HH " at a fixed position,
// groups separated by one more blank.
struct CellLayout {
    std::size_t width = 0;                           // characters of the cells part
    std::array<std::size_t, kMaxFrameLength> pos{};  // position of each frame byte's cell
};

constexpr CellLayout MakeCellLayout(AxisSet axes) {
    CellLayout l;
    std::size_t p = 0, cell = 0;
    auto group = [&](int cells) {
        for (int i = 0; i < cells; ++i) {
            l.pos[cell++] = p;
            p += 3;
        }
    };
    for (int a = 0; a < static_cast<int>(axes); ++a) {
        group(4);
        p += 1;
    }
    group(1);  // first sign digit
    p += 1;
    if (HasA(axes)) group(1);  // second sign digit
    p += 1;
    group(3);  // f
    p += 1;
    group(1);  // p
    p += 1;
    group(1);  // k
    p += 1;
    group(1);  // end byte
    l.width = p;
    return l;
}

constexpr CellLayout kCellLayouts[3] = {MakeCellLayout(AxisSet::Three), MakeCellLayout(AxisSet::Four),
                                        MakeCellLayout(AxisSet::Five)};
static_assert(kCellLayouts[0].width == 65 && kCellLayouts[1].width == 81 && kCellLayouts[2].width == 94);

const CellLayout& LayoutFor(AxisSet axes) { return kCellLayouts[static_cast<int>(axes) - 3]; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Bytes a block line formatter may write: the longest line plus the blanks written past it.
constexpr std::size_t kLineScratch = 32 + 128;
constexpr auto kBlanks = [] {
    std::array<char, 128> b{};
    b.fill(' ');
    return b;
}();

std::size_t HexWidth(std::size_t v) {
    std::size_t w = 4;
    while (w < 16 && (v >> (4 * w)) != 0) ++w;
    return w;
}

// The width of a block line of `raw` characters up to its last cell's trailing blank: padded
// to 110 characters; a line that comes out longer (a large offset or block number with five
// axes) loses only its trailing blank, never a cell.
constexpr std::size_t PaddedWidth(std::size_t raw) {
    return raw < kHexBlockLineWidth ? kHexBlockLineWidth : raw > kHexBlockLineWidth ? raw - 1 : raw;
}

// Length of a block line with its CR LF.
std::size_t BlockLineLength(std::uint32_t number, std::size_t offset, AxisSet axes) {
    const std::size_t numberWidth = number < 10'000'000 ? 7 : 8;
    return PaddedWidth(numberWidth + 2 + HexWidth(offset) + 2 + LayoutFor(axes).width) + 2;
}

// Whether every block line of a listing of `blocks` blocks has the fixed width: so when even
// the last offset with an eight-digit number keeps it.
bool AllLinesFixed(std::size_t blocks, AxisSet axes) {
    return blocks == 0 ||
           BlockLineLength(10'000'000, FrameOffset(blocks - 1, axes), axes) == kHexBlockLineWidth + 2;
}

// Formats one block line into `out`, which must have kLineScratch bytes of room (blanks may
// be written past the line's end); returns the line's length with its CR LF.
template <int N>
std::size_t FormatBlockLineN(char* out, std::uint32_t number, std::size_t offset, const std::uint8_t* frame) {
    constexpr AxisSet axes = static_cast<AxisSet>(N);
    constexpr CellLayout cl = MakeCellLayout(axes);
    constexpr std::size_t len = FrameLength(axes);
    char* o = out;
    if (number < 10'000'000) {
        listing::PutDecimal7(o, number);
        o += 7;
    } else {
        o += listing::PutDecimal(o, number, 7);
    }
    o[0] = ' ';
    o[1] = ' ';
    o += 2;
    const std::size_t w = HexWidth(offset);
    for (std::size_t k = 0; k < w; ++k) o[w - 1 - k] = "0123456789ABCDEF"[(offset >> (4 * k)) & 15];
    o += w;
    std::memcpy(o, kBlanks.data(), kBlanks.size());
    o += 2;
    for (std::size_t i = 0; i < len; ++i) std::memcpy(o + cl.pos[i], listing::kHexPairs.pairs[frame[i]], 2);
    const std::size_t n = PaddedWidth(static_cast<std::size_t>(o - out) + cl.width);
    out[n] = '\r';
    out[n + 1] = '\n';
    return n + 2;
}

std::size_t FormatBlockLine(char* out, std::uint32_t number, std::size_t offset, const std::uint8_t* frame,
                            AxisSet axes) {
    switch (axes) {
        case AxisSet::Three:
            return FormatBlockLineN<3>(out, number, offset, frame);
        case AxisSet::Four:
            return FormatBlockLineN<4>(out, number, offset, frame);
        case AxisSet::Five:
            return FormatBlockLineN<5>(out, number, offset, frame);
    }
    return 0;
}

// The bulk path of the whole text: block lines written straight into a blank-filled output,
// every character that is not a blank stored once. It writes the same bytes as
// FormatBlockLine, which the tests and the fuzz target hold it to.

// Writes v (below 10^7) as seven decimal digits.
void PutDecimal7Pairs(char* out, std::uint32_t v) {
    const std::uint32_t hi = v / 10'000, lo = v % 10'000;  // hi below 1000
    out[0] = static_cast<char>('0' + hi / 100);
    std::memcpy(out + 1, listing::kTwoDigits.pairs[hi % 100], 2);
    std::memcpy(out + 3, listing::kTwoDigits.pairs[lo / 100], 2);
    std::memcpy(out + 5, listing::kTwoDigits.pairs[lo % 100], 2);
}

// Writes v as `width` (4 to 8) upper-case hex digits followed by 8 - width blanks: one
// eight-byte store.
void PutHexBlankPadded(char* out, std::uint32_t v, std::size_t width) {
    if constexpr (std::endian::native == std::endian::little) {
        // The eight nibbles spread to one byte each, the most significant first: halves,
        // then bytes, then nibbles, each time the higher part to the lower address.
        std::uint64_t x = v >> 16 | std::uint64_t{v & 0xFFFF} << 32;
        x = ((x >> 8) & 0x000000FF000000FFull) | (x & 0x000000FF000000FFull) << 16;
        x = ((x >> 4) & 0x000F000F000F000Full) | (x & 0x000F000F000F000Full) << 8;
        x += 0x3030303030303030ull + (((x + 0x0606060606060606ull) >> 4) & 0x0101010101010101ull) * 7;
        if (width < 8) x = (x >> (8 * (8 - width))) | (0x2020202020202020ull << (8 * width));
        std::memcpy(out, &x, 8);
    } else {
        std::memset(out, ' ', 8);
        listing::PutHex(out, v, width);
    }
}

// The cells of one frame, each a two-byte store at its constant place.
template <int N, std::size_t... I>
void PutCells(char* cells, const std::uint8_t* frame, std::index_sequence<I...>) {
    static constexpr CellLayout cl = MakeCellLayout(static_cast<AxisSet>(N));
    (std::memcpy(cells + cl.pos[I], listing::kHexPairs.pairs[frame[I]], 2), ...);
}

// The block number in the columns [p, end): leading blanks skipped, then the digits up to the
// first character that is not one.
std::uint32_t NumberScanned(const char* p, const char* end) {
    while (p < end && IsBlank(*p)) ++p;
    std::uint32_t v = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) v = v * 10 + static_cast<std::uint32_t>(*p - '0');
    return v;
}

// The block number in the eight columns at p.
inline std::uint32_t NumberColumns(const char* p) {
    if constexpr (std::endian::native == std::endian::little) {
        // The usual case, a digit first: the digits found and read as one word.
        if (static_cast<unsigned char>(*p - '0') <= 9) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            // A byte is a digit when its high half is 3 and adding 6 keeps it so; a carry out
            // of a byte that is not a digit only reaches the bytes after it.
            const std::uint64_t notDigit =
                ((w & 0xF0F0F0F0F0F0F0F0ull) ^ 0x3030303030303030ull) |
                (((w + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) ^ 0x3030303030303030ull);
            const int digits = notDigit == 0 ? 8 : std::countr_zero(notDigit) / 8;
            // The digits moved to the end of the word behind '0's, then combined pairwise.
            if (digits < 8) w = (w << (8 * (8 - digits))) | (0x3030303030303030ull >> (8 * digits));
            w -= 0x3030303030303030ull;
            w = (w * 10 + (w >> 8)) & 0x00FF00FF00FF00FFull;
            w = (w * 100 + (w >> 16)) & 0x0000FFFF0000FFFFull;
            return static_cast<std::uint32_t>(w * 10000 + (w >> 32));
        }
    }
    return NumberScanned(p, p + col::kNumberWidth);
}

// The frame and the block number of block step `b` of `text` laid out as `layout`: steps below
// `whole` hold a whole line; the one after them may be cut short by the end of the text.
template <AxisSet A>
inline std::uint32_t ReadStep(std::string_view text, const BlockLayout& layout, std::size_t whole,
                              std::size_t b, std::uint8_t* frame) {
    const std::size_t start = layout.BlockStart(b);
    if (b < whole) [[likely]] {
        FormLineFrame<A>(text.data() + start, frame);
        return NumberColumns(text.data() + start);
    }
    FormFrame(text, start, A, frame);
    return ReadBlockNumber(text, start);
}

// Writes the lines of blocks [first, last) from `out` on, over blanks, each from its step of
// the text; returns the end of the last line.
template <int N>
char* WriteBlockLinesN(char* out, std::string_view text, const BlockLayout& layout, std::size_t whole,
                       std::size_t first, std::size_t last) {
    constexpr AxisSet axes = static_cast<AxisSet>(N);
    constexpr CellLayout cl = MakeCellLayout(axes);
    constexpr std::size_t len = FrameLength(axes);
    std::size_t offset = FrameOffset(first, axes);
    std::size_t w = HexWidth(offset);
    std::size_t wider = w < 16 ? std::size_t{1} << (4 * w) : SIZE_MAX;  // the first offset one digit wider
    char* o = out;
    std::uint8_t frame[kMaxFrameLength];
    for (std::size_t b = first; b < last; ++b, offset += len) {
        if (offset >= wider) {
            ++w;
            wider = w < 16 ? std::size_t{1} << (4 * w) : SIZE_MAX;
        }
        const std::uint32_t number = ReadStep<axes>(text, layout, whole, b, frame);
        std::size_t n;
        if (number < 10'000'000) {
            PutDecimal7Pairs(o, number);
            n = 7;
        } else {
            n = listing::PutDecimal(o, number, 7);
        }
        if (w <= 8)
            PutHexBlankPadded(o + n + 2, static_cast<std::uint32_t>(offset), w);
        else
            listing::PutHex(o + n + 2, offset, w);
        char* cells = o + n + 2 + w + 2;
        PutCells<N>(cells, frame, std::make_index_sequence<len>());
        n = PaddedWidth(n + 2 + w + 2 + cl.width);
        o[n] = '\r';
        o[n + 1] = '\n';
        o += n + 2;
    }
    return o;
}

char* WriteBlockLines(char* out, std::string_view text, const BlockLayout& layout, std::size_t whole,
                      std::size_t first, std::size_t last, AxisSet axes) {
    switch (axes) {
        case AxisSet::Three:
            return WriteBlockLinesN<3>(out, text, layout, whole, first, last);
        case AxisSet::Four:
            return WriteBlockLinesN<4>(out, text, layout, whole, first, last);
        case AxisSet::Five:
            return WriteBlockLinesN<5>(out, text, layout, whole, first, last);
    }
    return out;
}

}  // namespace

std::uint32_t ReadBlockNumber(std::string_view text, std::size_t start) {
    if (start >= text.size()) return 0;
    if (text.size() - start >= col::kNumberWidth) return NumberColumns(text.data() + start);
    return NumberScanned(text.data() + start, text.data() + text.size());
}

void HexListing::Rebuild(std::string_view text, AxisSet axes) {
    text_ = text;
    axes_ = axes;
    layout_ = LayoutOf(text);
    wholeSteps_ =
        layout_.hasLead ? std::min(layout_.count, (text.size() - layout_.first) / kBlockLineLength) : 0;
}

std::uint32_t HexListing::NumberOf(std::size_t block) const {
    const std::size_t start = layout_.BlockStart(block);
    return block < wholeSteps_ ? NumberColumns(text_.data() + start) : ReadBlockNumber(text_, start);
}

std::size_t HexListing::DoAppendLine(std::size_t i, std::string& out) const {
    if (i == 0) {
        out.append(kLeadLine);
        return kLeadLine.size();
    }
    const std::size_t block = i - 1;
    std::uint8_t frame[kMaxFrameLength];
    std::uint32_t number = 0;
    switch (axes_) {
        case AxisSet::Three:
            number = ReadStep<AxisSet::Three>(text_, layout_, wholeSteps_, block, frame);
            break;
        case AxisSet::Four:
            number = ReadStep<AxisSet::Four>(text_, layout_, wholeSteps_, block, frame);
            break;
        case AxisSet::Five:
            number = ReadStep<AxisSet::Five>(text_, layout_, wholeSteps_, block, frame);
            break;
    }
    char buf[kLineScratch];
    const std::size_t n = FormatBlockLine(buf, number, FrameOffset(block, axes_), frame, axes_);
    out.append(buf, n);
    return n;
}

std::size_t HexListing::DoWidestLine() const {
    const std::size_t blocks = layout_.count;
    if (blocks == 0) return layout_.hasLead ? kHexLeadLineLength - 2 : 0;
    // A line grows with its frame offset and the width of its block number (seven or eight
    // digits): the widest line is the last one of either width.
    if (AllLinesFixed(blocks, axes_)) return kHexBlockLineWidth;
    std::size_t widest = 0;
    bool seen[2] = {false, false};
    for (std::size_t b = blocks; b-- > 0 && !(seen[0] && seen[1]);) {
        const std::uint32_t number = NumberOf(b);
        const bool eight = number >= 10'000'000;
        if (seen[eight]) continue;
        seen[eight] = true;
        widest = std::max(widest, BlockLineLength(number, FrameOffset(b, axes_), axes_) - 2);
    }
    return widest;
}

TextBuffer HexListing::DoText() const {
    if (!layout_.hasLead) return {};
    const std::size_t blocks = layout_.count;
    // Where each piece's lines start: every line is 112 bytes unless five axes and a large
    // offset make some longer.
    const std::size_t pieces = PiecesFor(blocks * (kHexBlockLineWidth + 2));
    std::vector<std::size_t> starts(pieces + 1, kLeadLine.size());
    const std::size_t fixed = kHexBlockLineWidth + 2;
    const bool allFixed = AllLinesFixed(blocks, axes_);
    const auto lineLength = [&](std::size_t b) {
        return BlockLineLength(NumberOf(b), FrameOffset(b, axes_), axes_);
    };
    if (allFixed) {
        for (std::size_t k = 0; k < pieces; ++k) starts[k + 1] += PieceOf(blocks, pieces, k).last * fixed;
    } else {
        RunPieces(pieces, [&](std::size_t k) {
            const PieceRange r = PieceOf(blocks, pieces, k);
            std::size_t n = 0;
            for (std::size_t b = r.first; b < r.last; ++b) n += lineLength(b);
            starts[k + 1] = n;
        });
        for (std::size_t k = 0; k < pieces; ++k) starts[k + 1] += starts[k];
    }
    // Each piece writes its own range of the fresh output, a batch of lines at a time: the
    // batch blanked, then every character that is not a blank stored over it while the batch
    // is still in the cache.
    constexpr std::size_t kBatch = 64;
    TextBuffer out = TextBuffer::ForOverwrite(starts[pieces]);
    char* const base = out.data();
    std::memcpy(base, kLeadLine.data(), kLeadLine.size());
    RunPieces(pieces, [&](std::size_t k) {
        const PieceRange r = PieceOf(blocks, pieces, k);
        char* o = base + starts[k];
        for (std::size_t b = r.first; b < r.last;) {
            const std::size_t next = std::min(r.last, b + kBatch);
            std::size_t bytes = 0;
            if (allFixed) {
                bytes = (next - b) * fixed;
            } else {
                for (std::size_t x = b; x < next; ++x) bytes += lineLength(x);
            }
            std::memset(o, ' ', bytes);
            o = WriteBlockLines(o, text_, layout_, wholeSteps_, b, next, axes_);
            b = next;
        }
    });
    return out;
}

}  // namespace vektrum::inline core::inline listings
