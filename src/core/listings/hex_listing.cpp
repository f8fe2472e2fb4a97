#include "core/listings/hex_listing.h"

#include "core/formats/code_file.h"
#include "core/listings/listing_format.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vektrum {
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

// Length of a block line with its CR LF: padded to 110 characters; a line that comes out
// longer (a large offset or block number with five axes) loses only its trailing blank,
// never a cell.
std::size_t BlockLineLength(std::uint32_t number, std::size_t offset, AxisSet axes) {
    const std::size_t numberWidth = number < 10'000'000 ? 7 : 8;
    const std::size_t raw = numberWidth + 2 + HexWidth(offset) + 2 + LayoutFor(axes).width;
    const std::size_t n = raw < kHexBlockLineWidth ? kHexBlockLineWidth : raw > kHexBlockLineWidth ? raw - 1 : raw;
    return n + 2;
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
    std::size_t n = static_cast<std::size_t>(o - out) + cl.width;
    n = n < kHexBlockLineWidth ? kHexBlockLineWidth : n > kHexBlockLineWidth ? n - 1 : n;
    out[n] = '\r';
    out[n + 1] = '\n';
    return n + 2;
}

std::size_t FormatBlockLine(char* out, std::uint32_t number, std::size_t offset, const std::uint8_t* frame,
                            AxisSet axes) {
    switch (axes) {
    case AxisSet::Three: return FormatBlockLineN<3>(out, number, offset, frame);
    case AxisSet::Four: return FormatBlockLineN<4>(out, number, offset, frame);
    case AxisSet::Five: return FormatBlockLineN<5>(out, number, offset, frame);
    }
    return 0;
}

}  // namespace

std::uint32_t ReadBlockNumber(std::string_view text, std::size_t start) {
    if (start >= text.size()) return 0;
    const std::size_t end = start + col::kNumberWidth < text.size() ? start + col::kNumberWidth : text.size();
    std::size_t i = start;
    while (i < end && IsBlank(text[i])) ++i;
    std::uint32_t v = 0;
    for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + static_cast<std::uint32_t>(text[i] - '0');
    return v;
}

HexListing::HexListing(std::string_view text, AxisSet axes) : axes_(axes) {
    const BlockLayout layout = LayoutOf(text);
    if (!layout.hasLead) return;
    hasLead_ = true;
    const std::size_t len = FrameLength(axes);
    image_.reserve(1 + layout.count * len);
    numbers_.reserve(layout.count);
    listing::AdviseHugePages(image_.data(), image_.capacity());
    listing::AdviseHugePages(numbers_.data(), numbers_.capacity() * sizeof(std::uint32_t));
    image_.resize(1 + layout.count * len);
    numbers_.resize(layout.count);
    image_[0] = kLeadByte;
    std::uint8_t* o = image_.data() + 1;
    for (std::size_t i = 0; i < layout.count; ++i) {
        const std::size_t start = layout.BlockStart(i);
        o += FormFrame(text, start, axes, o);
        numbers_[i] = ReadBlockNumber(text, start);
    }
}

std::size_t HexListing::DoAppendLine(std::size_t i, std::string& out) const {
    if (i == 0) {
        out.append(kLeadLine);
        return kLeadLine.size();
    }
    const std::size_t block = i - 1;
    const std::size_t offset = FrameOffset(block, axes_);
    char buf[kLineScratch];
    const std::size_t n = FormatBlockLine(buf, numbers_[block], offset, image_.data() + offset, axes_);
    out.append(buf, n);
    return n;
}

std::size_t HexListing::DoWidestLine() const {
    if (numbers_.empty()) return hasLead_ ? kHexLeadLineLength - 2 : 0;
    // A line grows with its frame offset and the width of its block number (seven or eight
    // digits): the widest line is the last one of either width.
    std::size_t widest = 0;
    bool seen[2] = {false, false};
    for (std::size_t b = numbers_.size(); b-- > 0 && !(seen[0] && seen[1]);) {
        const bool eight = numbers_[b] >= 10'000'000;
        if (seen[eight]) continue;
        seen[eight] = true;
        widest = std::max(widest, BlockLineLength(numbers_[b], FrameOffset(b, axes_), axes_) - 2);
    }
    return widest;
}

std::string HexListing::DoText() const {
    std::string out;
    if (!hasLead_) return out;
    std::size_t total = kLeadLine.size();
    for (std::size_t b = 0; b < numbers_.size(); ++b) total += BlockLineLength(numbers_[b], FrameOffset(b, axes_), axes_);
    const std::size_t cap = total + kLineScratch;
    out.reserve(cap);
    listing::AdviseHugePages(out.data(), out.capacity());
    out.append(kLeadLine);
    std::size_t n = kLeadLine.size();
    // Grown a few hundred lines at a time, so that the zero fill of resize stays in the cache.
    constexpr std::size_t kChunk = 512, kLineBound = 128;
    for (std::size_t first = 0; first < numbers_.size(); first += kChunk) {
        const std::size_t last = std::min(numbers_.size(), first + kChunk);
        out.resize(std::min(cap, n + (last - first) * kLineBound + kLineScratch));
        for (std::size_t b = first; b < last; ++b) {
            const std::size_t offset = FrameOffset(b, axes_);
            n += FormatBlockLine(out.data() + n, numbers_[b], offset, image_.data() + offset, axes_);
        }
    }
    out.resize(n);
    return out;
}

}  // namespace vektrum
