#include "core/listings/dnc_code.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>

#include "core/formats/code_file.h"
#include "core/formats/pieces.h"
#include "core/listings/listing_format.h"

namespace vektrum::inline core::inline listings {
namespace {

// Blocks are taken in chunks of kChunk for finding a record's block: the code knows the first
// record of every chunk.
constexpr std::size_t kChunk = 32;

// Cells of the four-axis frame.
constexpr std::size_t kSign1 = 16, kSign2 = 17, kF = 18, kP = 21, kEnd = 23;
constexpr std::size_t kFrame4 = 24;

// Flags of record byte 13.
constexpr std::uint8_t kFlagF1 = 0x80, kFlagEndA = 0x40, kFlagLast = 0x20;

// Dividers (bytes 10 and 11) by the highest of the f1 bits 8, 4, 2 and the scale step.
constexpr std::uint8_t kDividers[4][3][2] = {
    {{100, 10}, {100, 1}, {10, 1}},  // 8
    {{100, 1}, {10, 1}, {1, 1}},     // 4
    {{10, 1}, {1, 1}, {1, 1}},       // 2
    {{1, 1}, {1, 1}, {1, 1}},        // none
};
constexpr std::uint16_t kScaleFactor[3] = {128, 32, 2};
constexpr std::uint8_t kScaleCode[3] = {0x00, 0x20, 0x40};

// "HH  " for every byte value: a cell and the blank after it, plus one blank that the next
// cell overwrites (or that stays as the extra blank after the eighth cell and at the end).
struct HexCells {
    char cells[256][4];
    constexpr HexCells() : cells{} {
        for (int b = 0; b < 256; ++b) {
            cells[b][0] = listing::kHexPairs.pairs[b][0];
            cells[b][1] = listing::kHexPairs.pairs[b][1];
            cells[b][2] = ' ';
            cells[b][3] = ' ';
        }
    }
};
constexpr HexCells kHexCells{};

// The 16 cells of a record from column `start` of the line, and the line's CR LF.
void FormatLineCells(char* out, std::size_t start, const std::uint8_t* rec) {
    char* o = out + start;
    for (std::size_t b = 0; b < 8; ++b, o += 3) std::memcpy(o, kHexCells.cells[rec[b]], 4);
    ++o;
    for (std::size_t b = 8; b < 16; ++b, o += 3) std::memcpy(o, kHexCells.cells[rec[b]], 4);
    // o is at column 64 or 65: a blank was written there; CR LF follow column 64.
    out[kDncLineLength - 2] = '\r';
    out[kDncLineLength - 1] = '\n';
}

// Where the cell of record byte 8 (the repetition index) starts, from the first cell.
constexpr std::size_t kIndexCell = 8 * 3 + 1;

// The listing text of `lines` lines cut into `pieces` pieces: writePiece(out, first, last)
// writes lines [first, last) from out. Every line has the same length, so each piece knows
// where its lines go, and writes them straight into its own range of the fresh output.
template <class WritePiece>
TextBuffer ListingText(std::size_t lines, std::size_t pieces, WritePiece writePiece) {
    pieces = std::max<std::size_t>(pieces, 1);
    TextBuffer out = TextBuffer::ForOverwrite(lines * kDncLineLength);
    char* const base = out.data();
    RunPieces(pieces, [&](std::size_t k) {
        const PieceRange r = PieceOf(lines, pieces, k);
        if (r.first < r.last) writePiece(base + r.first * kDncLineLength, r.first, r.last);
    });
    return out;
}

// The axis inserted into three-axis code or dropped from five-axis code, 0-based; a choice
// made for another axis count falls back to what the closed dialog gives.
int ChosenAxisIndex(AxisSet axes, AxisChoice choice) {
    const int n = static_cast<int>(axes);
    const int c = static_cast<int>(choice.axis()) - 1;
    if (choice.axisCount() != n || c < 0 || c >= (n == 3 ? 4 : 5)) return n == 3 ? 3 : 4;
    return c;
}

}  // namespace

const char* const kDncFailureCaption = "Ошибка преобразования в код DNC";

std::string DncFailureMessage(std::size_t blockOrdinal) {
    return "В кадре " + std::to_string(blockOrdinal) +
           " произведение одной из координат перемещения и частоты отработки\r\n"
           "превышает допустимое число 2000. Дальнейшее преобразование файла невозможно.";
}

AxisChoice ResolveAxisChoice(AxisChoice remembered, AxisSet axes, AxisQuestion* question) {
    const int n = static_cast<int>(axes);
    if (remembered.asked() && remembered.axisCount() == n) return remembered;
    switch (axes) {
        case AxisSet::Four:
            return AxisChoice::FourAxes();
        case AxisSet::Three:
            return AxisChoice::Add(question ? question->AskAdd().value_or(Axis::A) : Axis::A);
        case AxisSet::Five:
            return AxisChoice::Remove(question ? question->AskRemove().value_or(Axis::B) : Axis::B);
    }
    return AxisChoice::FourAxes();
}

void ToFourAxisFrame(const std::uint8_t* frame, AxisSet axes, AxisChoice choice, std::uint8_t* out) {
    if (axes == AxisSet::Four) {
        std::memcpy(out, frame, kFrame4);
        return;
    }
    const int n = static_cast<int>(axes);
    const int c = ChosenAxisIndex(axes, choice);

    const std::uint8_t s1 = frame[n * 4];
    const std::uint8_t s2 = n == 5 ? frame[n * 4 + 1] : 0;
    const std::uint8_t* tail = frame + n * 4 + (n == 5 ? 2 : 1);  // f, f, f, p, k, end
    const bool sign[5] = {(s1 & 1) != 0, (s1 & 2) != 0, (s1 & 4) != 0, (s2 & 1) != 0, (s2 & 2) != 0};

    bool nsign[4];
    for (int a = 0, src = 0; a < 4; ++a) {
        if (n == 3 && a == c) {
            std::memset(out + a * 4, 0, 4);
            nsign[a] = false;
            continue;
        }
        if (n == 5 && src == c) ++src;
        std::memcpy(out + a * 4, frame + src * 4, 4);
        nsign[a] = sign[src];
        ++src;
    }
    // Bits above the three axis bits stay where they were.
    out[kSign1] =
        static_cast<std::uint8_t>((s1 & ~7u) | (nsign[0] ? 1 : 0) | (nsign[1] ? 2 : 0) | (nsign[2] ? 4 : 0));
    out[kSign2] = static_cast<std::uint8_t>((n == 5 ? (s2 & ~3u) : 0u) | (nsign[3] ? 1 : 0));
    std::memcpy(out + kF, tail, 6);
}

std::optional<DncProduct> FirstProductAboveLimit(const std::uint8_t* f) {
    const unsigned f1 = f[kF];
    const unsigned freq = f[kF + 1] * 10u + f[kF + 2];
    // Every divider bit that is set divides, in turn.
    for (int a = 0; a < 4; ++a) {
        const std::uint8_t* d = f + a * 4;
        const auto v = static_cast<std::uint16_t>(d[0] * 1000u + d[1] * 100u + d[2] * 10u + d[3]);
        std::uint32_t q = static_cast<std::uint32_t>(v) * freq;
        if (f1 & 8) q /= 1000;
        if (f1 & 4) q /= 100;
        if (f1 & 2) q /= 10;
        if (q > kDncProductLimit) return DncProduct{a, q};
    }
    return std::nullopt;
}

namespace {

// The first record of a block whose four values, frequency, f1 digit and flags of byte 13 are
// known, with p in byte 8 (the block's head).
[[gnu::always_inline]] inline void PutHead(const std::uint16_t (&v)[4], unsigned most, unsigned f1,
                                           unsigned freq, unsigned flags, std::size_t ordinal, unsigned p,
                                           std::uint8_t* rec) {
    const int scale = most < 100 ? 0 : most < 1000 ? 1 : 2;
    // The dividers go by the highest divider bit alone.
    const int bit = (f1 & 8) ? 0 : (f1 & 4) ? 1 : (f1 & 2) ? 2 : 3;
    const unsigned byte13 = ((f1 & 1) ? kFlagF1 : 0) | flags;
    if constexpr (std::endian::native == std::endian::little) {
        // The record as two words, each stored once.
        std::uint64_t lo = 0;
        for (int a = 0; a < 4; ++a)
            lo |= std::uint64_t{static_cast<std::uint16_t>(v[a] * kScaleFactor[scale])} << (16 * a);
        const std::uint64_t hi =
            (p & 0xFFu) | (freq & 0xFFu) << 8 | std::uint64_t{kDividers[bit][scale][0]} << 16 |
            std::uint64_t{kDividers[bit][scale][1]} << 24 | std::uint64_t{kScaleCode[scale]} << 32 |
            std::uint64_t{byte13 & 0xFFu} << 40 | std::uint64_t{ordinal & 0xFFFFu} << 48;
        std::memcpy(rec, &lo, 8);
        std::memcpy(rec + 8, &hi, 8);
    } else {
        for (int a = 0; a < 4; ++a) {
            const auto scaled = static_cast<std::uint16_t>(v[a] * kScaleFactor[scale]);
            rec[a * 2] = static_cast<std::uint8_t>(scaled & 0xFF);
            rec[a * 2 + 1] = static_cast<std::uint8_t>(scaled >> 8);
        }
        rec[8] = static_cast<std::uint8_t>(p);
        rec[9] = static_cast<std::uint8_t>(freq);
        rec[10] = kDividers[bit][scale][0];
        rec[11] = kDividers[bit][scale][1];
        rec[12] = kScaleCode[scale];
        rec[13] = static_cast<std::uint8_t>(byte13);
        rec[14] = static_cast<std::uint8_t>(ordinal & 0xFF);
        rec[15] = static_cast<std::uint8_t>((ordinal >> 8) & 0xFF);
    }
}

// Record j (0 ... p) of the block with head `head`: the repetition index in byte 8, and the
// end flag on the last record only.
void FormRecord(const std::uint8_t* head, unsigned j, std::uint8_t* out) {
    std::memcpy(out, head, kDncRecordSize);
    out[8] = static_cast<std::uint8_t>(j);
    if (j != head[8]) out[13] = static_cast<std::uint8_t>(out[13] & ~kFlagLast);
}

// The p + 1 records of the block with head `head` written to `out`; returns p + 1.
std::size_t ExpandHead(const std::uint8_t* head, std::uint8_t* out) {
    const unsigned p = head[8];
    std::uint8_t rec[kDncRecordSize];
    FormRecord(head, 0, rec);
    for (unsigned j = 0; j <= p; ++j, out += kDncRecordSize) {
        std::memcpy(out, rec, kDncRecordSize);
        out[8] = static_cast<std::uint8_t>(j);
    }
    out[13 - static_cast<std::ptrdiff_t>(kDncRecordSize)] = head[13];
    return p + 1;
}

// The head of one four-axis frame written to `head`; false when the product check fails.
bool WriteHead(const std::uint8_t* f, std::size_t ordinal, bool last, std::uint8_t* head) {
    std::uint16_t v[4];
    std::uint16_t m = 0;
    for (int a = 0; a < 4; ++a) {
        const std::uint8_t* d = f + a * 4;
        v[a] = static_cast<std::uint16_t>(d[0] * 1000u + d[1] * 100u + d[2] * 10u + d[3]);
        if (v[a] > m) m = v[a];
    }
    const unsigned f1 = f[kF];
    const unsigned freq = f[kF + 1] * 10u + f[kF + 2];

    if (FirstProductAboveLimit(f)) return false;

    const std::uint8_t s1 = f[kSign1], s2 = f[kSign2];
    const unsigned flags =
        (f[kEnd] == kEndA ? kFlagEndA : 0) | ((s2 & 1) ? 0x08 : 0) | (s1 & 7) | (last ? kFlagLast : 0);
    PutHead(v, m, f1, freq, flags, ordinal, f[kP], head);
    return true;
}

// Where the cell of record byte 13 (the flags) starts, from the first cell.
constexpr std::size_t kFlagCell = 13 * 3 + 1;

// Columns 0-7 of line i: the record counter (i + 1, kept in 16 bits) in seven decimal digits
// and a blank.
inline void PutCounter(char* out, std::size_t i) {
    const unsigned counter = static_cast<std::uint16_t>(i + 1);
    const unsigned hi = counter / 100, lo = counter % 100;  // hi below 656
    if constexpr (std::endian::native == std::endian::little) {
        std::uint16_t h, l;
        std::memcpy(&h, listing::kTwoDigits.pairs[hi % 100], 2);
        std::memcpy(&l, listing::kTwoDigits.pairs[lo], 2);
        const std::uint64_t w = 0x3030u | std::uint64_t{'0' + hi / 100} << 16 | std::uint64_t{h} << 24 |
                                std::uint64_t{l} << 40 | std::uint64_t{' '} << 56;
        std::memcpy(out, &w, 8);
    } else {
        out[0] = '0';
        out[1] = '0';
        out[2] = static_cast<char>('0' + hi / 100);
        std::memcpy(out + 3, listing::kTwoDigits.pairs[hi % 100], 2);
        std::memcpy(out + 5, listing::kTwoDigits.pairs[lo], 2);
        out[7] = ' ';
    }
}

// The offset digits of line i, from column 9: (i mod 65536) * 16 in hex, four digits or, from
// 0x10000 on, five. The blanks around them stand in the line already.
inline void PutOffset(char* out, std::size_t i) {
    const unsigned c = i & 0xFFFF;  // the offset without its last digit, which is 0
    char digits[5];
    std::memcpy(digits, listing::kHexPairs.pairs[c >> 8], 2);
    std::memcpy(digits + 2, listing::kHexPairs.pairs[c & 0xFF], 2);
    digits[4] = '0';
    if (c >= 0x1000)
        std::memcpy(out + 9, digits, 5);
    else
        std::memcpy(out + 9, digits + 1, 4);
}

// Columns 0 to 15 of a line with zeros for the counter and offset digits, with the first cell
// at column 15 and at column 16.
constexpr char kPrefixes[2][17] = {"0000000  0000  ", "0000000  00000  "};

// The line of the head `head` written to `pattern` with the first cell at column `start` (15,
// or 16 with a five-digit offset) and zeros for the counter and offset, the end flag left out.
void FormPattern(char* pattern, const std::uint8_t* head, std::size_t start) {
    std::memcpy(pattern, kPrefixes[start - 15], 16);
    std::uint8_t rec[kDncRecordSize];
    std::memcpy(rec, head, kDncRecordSize);
    rec[13] = static_cast<std::uint8_t>(rec[13] & ~kFlagLast);
    FormatLineCells(pattern, start, rec);
}

// The column of the first cell of line i: one further right where the offset takes five digits.
inline std::size_t FirstCellColumn(std::size_t i) { return (i & 0xFFFF) >= 0x1000 ? 16 : 15; }

// Line i, listing record `rec`: one 65-character line plus CR LF. The counter and the offset
// are kept in 16 bits alike, so the two columns agree and the line never exceeds 65 characters.
void FormatRecordLine(char* out, std::size_t i, const std::uint8_t* rec) {
    const std::size_t start = FirstCellColumn(i);
    std::memcpy(out, kPrefixes[start - 15], 16);
    PutCounter(out, i);
    PutOffset(out, i);
    FormatLineCells(out, start, rec);
}

// Lines [first, last) of the code written one after another from `out`; the first of them
// lists record j of the block whose head is `head`, the others follow block by block. The
// lines of a block differ only in their counter, their offset and the repetition index (and
// the end flag on the code's very last record): each block's line is formed once as a
// pattern, and each of its lines is the pattern with those columns written. The pattern of the
// next block is formed before the lines of this one are written, so that its bytes stand in
// the cache by the time they are copied (a copy right behind the many small stores that form
// it would wait for them).
void FormatCodeLines(char* out, std::size_t first, std::size_t last, const std::uint8_t* head, unsigned j) {
    char patterns[2][kDncLineLength];
    int cur = 0;
    std::size_t start = FirstCellColumn(first);
    FormPattern(patterns[cur], head, start);
    for (std::size_t i = first; i < last; head += kDncRecordSize, j = 0, cur ^= 1) {
        const unsigned p = head[8];
        const std::size_t end = std::min<std::size_t>(last, i + (p + 1 - j));  // this block's lines
        std::size_t nextStart = 0;
        if (end < last) {
            nextStart = FirstCellColumn(end);
            FormPattern(patterns[cur ^ 1], head + kDncRecordSize, nextStart);
        }
        const char* pattern = patterns[cur];
        const bool endFlag = (head[13] & kFlagLast) != 0;
        for (; i < end; ++j, ++i, out += kDncLineLength) {
            if (const std::size_t at = FirstCellColumn(i); at != start)
                FormPattern(patterns[cur], head, start = at);
            std::memcpy(out, pattern, kDncLineLength);
            PutCounter(out, i);
            PutOffset(out, i);
            std::memcpy(out + start + kIndexCell, listing::kHexPairs.pairs[j], 2);
            if (endFlag && j == p)
                std::memcpy(out + start + kFlagCell, listing::kHexPairs.pairs[head[13]], 2);
        }
        start = nextStart;
    }
}

}  // namespace

bool AppendDncRecords(const std::uint8_t* f, std::size_t ordinal, bool last, std::vector<std::uint8_t>& out) {
    std::uint8_t head[kDncRecordSize];
    if (!WriteHead(f, ordinal, last, head)) return false;
    const std::size_t at = out.size();
    out.resize(at + (head[8] + 1u) * kDncRecordSize);
    ExpandHead(head, out.data() + at);
    return true;
}

namespace {

constexpr std::size_t kLineAxisCols[5] = {col::kX + 1, col::kY + 1, col::kZ + 1, col::kA + 1, col::kB + 1};

// How a run takes a whole block line to its four-axis frame: the line's axis (0 X ... 4 B) that
// each of the four axes takes, -1 for the zero axis inserted into three-axis code, and the
// sign flags of record byte 13 for each value of the line's five sign bits (X, Y, Z from the
// first sign digit, A and B from the second). The same mapping as ToFourAxisFrame.
struct FourAxisMap {
    int source[4] = {0, 1, 2, 3};
    std::size_t column[4] = {};  // where the digits of each axis start in the line (any for the zero axis)
    std::uint16_t keep[4] = {};  // 0 for the zero axis, all ones otherwise
    std::uint8_t signFlags[32] = {};
    bool secondSign = false;  // the line's second sign digit counts (four and five axes)
};

FourAxisMap MakeFourAxisMap(AxisSet axes, AxisChoice choice) {
    FourAxisMap m;
    const int n = static_cast<int>(axes);
    if (axes != AxisSet::Four) {
        const int c = ChosenAxisIndex(axes, choice);
        for (int a = 0, src = 0; a < 4; ++a) {
            if (n == 3 && a == c) {
                m.source[a] = -1;
                continue;
            }
            if (n == 5 && src == c) ++src;
            m.source[a] = src++;
        }
    }
    for (int a = 0; a < 4; ++a) {
        m.column[a] = kLineAxisCols[m.source[a] >= 0 ? m.source[a] : 0];
        m.keep[a] = m.source[a] >= 0 ? 0xFFFF : 0;
    }
    m.secondSign = HasA(axes);
    for (unsigned bits = 0; bits < 32; ++bits) {
        unsigned flags = 0;
        for (int a = 0; a < 4; ++a)
            if (m.source[a] >= 0 && ((bits >> m.source[a]) & 1)) flags |= 1u << a;
        m.signFlags[bits] = static_cast<std::uint8_t>(flags);
    }
    return m;
}

// A digit as the code image takes it: the character minus '0', modulo 256.
inline unsigned Digit(const unsigned char* s, std::size_t c) {
    return static_cast<std::uint8_t>(s[c] - 0x30);
}

// The four digit columns at s as one value, each digit as the code image takes it:
// d0 * 1000 + d1 * 100 + d2 * 10 + d3, kept in 16 bits.
inline std::uint16_t Value4(const unsigned char* s) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t w;
        std::memcpy(&w, s, 4);
        w = ((w | 0x80808080u) - 0x30303030u) ^ (~w & 0x80808080u);  // each byte minus 0x30
        // One digit in each 16 bits, then one multiplication sums them with their weights into
        // the top 16 bits: the partial sums below stay under 2^16 and carry nothing up.
        std::uint64_t x = (w | std::uint64_t{w} << 16) & 0x0000FFFF0000FFFFull;
        x = (x | x << 8) & 0x00FF00FF00FF00FFull;
        return static_cast<std::uint16_t>((x * 0x03E80064000A0001ull) >> 48);
    } else {
        return static_cast<std::uint16_t>(Digit(s, 0) * 1000u + Digit(s, 1) * 100u + Digit(s, 2) * 10u +
                                          Digit(s, 3));
    }
}

// The smallest value times frequency that fails the check, by the f1 bits 8, 4 and 2: the
// divisions of the check in turn truncate as one division by their product.
constexpr auto kFirstFailing = [] {
    std::array<std::uint32_t, 8> t{};
    for (unsigned bits = 0; bits < 8; ++bits)
        t[bits] = (kDncProductLimit + 1) * ((bits & 4) ? 1000u : 1u) * ((bits & 2) ? 100u : 1u) *
                  ((bits & 1) ? 10u : 1u);
    return t;
}();

// The head of a whole block line (the block is not the last of the text) written to `head`;
// returns the block's record count p + 1, 0 when the product check fails. Gives what
// FormFrame, ToFourAxisFrame and WriteHead give, reading the line's columns directly.
unsigned WriteLineHead(const unsigned char* s, const FourAxisMap& m, std::size_t ordinal,
                       std::uint8_t* head) {
    std::uint16_t v[4];
    for (int a = 0; a < 4; ++a) v[a] = static_cast<std::uint16_t>(Value4(s + m.column[a]) & m.keep[a]);
    const std::uint16_t most = std::max(std::max(v[0], v[1]), std::max(v[2], v[3]));
    const unsigned f1 = Digit(s, col::kF);
    const unsigned freq = Digit(s, col::kF + 1) * 10u + Digit(s, col::kF + 2);
    // The product grows with the value: the check fails when the largest value fails it.
    if (static_cast<std::uint32_t>(most) * freq >= kFirstFailing[(f1 >> 1) & 7]) return 0;

    unsigned signs = Digit(s, col::kSign1) & 7u;
    if (m.secondSign) signs |= (Digit(s, col::kSign2) & 3u) << 3;
    const unsigned flags = (s[col::kEnd] == 'A' ? kFlagEndA : 0) | m.signFlags[signs];
    const unsigned p = Digit(s, col::kP);
    PutHead(v, most, f1, freq, flags, ordinal, p, head);
    return p + 1;
}

// One contiguous run of whole chunks of blocks, and after the run, which block (ordinal)
// stopped it.
struct BlockPiece {
    PieceRange blocks;
    std::optional<std::size_t> failedBlock;
};

// Writes the heads of piece k until its first failing block, and the record count of each of
// its chunks so far. A piece stops early, its work wasted, once a piece
// before it has failed: `firstFailed` is the lowest piece that failed.
void WritePiece(std::string_view text, const BlockLayout& layout, AxisSet axes, AxisChoice choice,
                const FourAxisMap& map, std::uint8_t* heads, std::size_t* chunkRecords,
                std::vector<BlockPiece>& pieces, std::size_t k, std::atomic<std::size_t>& firstFailed) {
    BlockPiece& piece = pieces[k];
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t inChunk = 0;
    for (std::size_t i = piece.blocks.first; i < piece.blocks.last; ++i) {
        if (i % 4096 == 0 && firstFailed.load(std::memory_order_relaxed) < k) break;
        std::uint8_t* head = heads + i * kDncRecordSize;
        unsigned n;
        if (i + 1 < layout.count) {
            n = WriteLineHead(t + layout.BlockStart(i), map, i + 1, head);
        } else {
            // The last block: it may be cut short by the end of the text, and it carries the end flag.
            std::uint8_t frame[kMaxFrameLength];
            std::uint8_t frame4[kFrame4];
            FormFrame(text, layout.BlockStart(i), axes, frame);
            ToFourAxisFrame(frame, axes, choice, frame4);
            n = WriteHead(frame4, i + 1, true, head) ? head[8] + 1u : 0u;
        }
        if (n == 0) {
            piece.failedBlock = i + 1;
            std::size_t before = firstFailed.load(std::memory_order_relaxed);
            while (k < before && !firstFailed.compare_exchange_weak(before, k, std::memory_order_relaxed)) {
            }
            break;
        }
        if (i % kChunk == 0) inChunk = 0;
        inChunk += n;
        chunkRecords[i / kChunk] = inChunk;
    }
}

}  // namespace

DncCode BuildDncCode(std::string_view text, AxisSet axes, AxisChoice remembered, AxisQuestion* question) {
    return BuildDncCodeInPieces(text, axes, remembered, question, PiecesFor(text.size()));
}

DncCode BuildDncCodeInPieces(std::string_view text, AxisSet axes, AxisChoice remembered,
                             AxisQuestion* question, std::size_t pieceCount) {
    DncCode r;
    r.choice = remembered;
    if (text.empty()) {
        r.status = DncStatus::Unchanged;
        return r;
    }
    r.choice = ResolveAxisChoice(remembered, axes, question);
    const BlockLayout layout = LayoutOf(text);
    if (!layout.hasLead || layout.count == 0) return r;
    const FourAxisMap map = MakeFourAxisMap(axes, r.choice);

    // Every block's head has its place, so the pieces need nothing from each other; the code
    // stops at the first failing block, in the first piece that has one.
    const std::size_t chunks = (layout.count + kChunk - 1) / kChunk;
    pieceCount = std::max<std::size_t>(pieceCount, 1);
    std::vector<BlockPiece> pieces(pieceCount);
    for (std::size_t k = 0; k < pieceCount; ++k) {
        const PieceRange c = PieceOf(chunks, pieceCount, k);
        pieces[k].blocks = {c.first * kChunk, std::min(c.last * kChunk, layout.count)};
    }
    listing::ReserveLarge(r.heads_, layout.count * kDncRecordSize);
    r.heads_.resize(layout.count * kDncRecordSize);
    r.chunkRecords_.resize(chunks);
    std::atomic<std::size_t> firstFailed{pieceCount};
    RunPieces(pieceCount, [&](std::size_t k) {
        WritePiece(text, layout, axes, r.choice, map, r.heads_.data(), r.chunkRecords_.data(), pieces, k,
                   firstFailed);
    });
    std::size_t listed = layout.count;
    for (const BlockPiece& piece : pieces) {
        if (piece.failedBlock) {
            r.status = DncStatus::ProductLimit;
            r.failure = DncFailure{*piece.failedBlock};
            listed = *piece.failedBlock - 1;
            break;
        }
    }
    r.heads_.resize(listed * kDncRecordSize);
    // Each chunk's count becomes its first record.
    r.chunkRecords_.resize((listed + kChunk - 1) / kChunk);
    std::size_t records = 0;
    for (std::size_t& c : r.chunkRecords_) records += std::exchange(c, records);
    r.records_ = records;
    return r;
}

std::size_t DncCode::FirstRecordOf(std::size_t b) const {
    if (b >= blockCount()) return records_;
    std::size_t r = chunkRecords_[b / kChunk];
    for (std::size_t x = b - b % kChunk; x < b; ++x) r += heads_[x * kDncRecordSize + 8] + 1u;
    return r;
}

std::size_t DncCode::BlockOfRecord(std::size_t r) const {
    const auto c = static_cast<std::size_t>(std::upper_bound(chunkRecords_.begin(), chunkRecords_.end(), r) -
                                            chunkRecords_.begin()) -
                   1;
    std::size_t b = c * kChunk, first = chunkRecords_[c];
    for (std::size_t n; r >= first + (n = heads_[b * kDncRecordSize + 8] + 1u); ++b) first += n;
    return b;
}

std::array<std::uint8_t, kDncRecordSize> DncCode::record(std::size_t r) const {
    std::array<std::uint8_t, kDncRecordSize> out;
    const std::size_t b = BlockOfRecord(r);
    FormRecord(heads_.data() + b * kDncRecordSize, static_cast<unsigned>(r - FirstRecordOf(b)), out.data());
    return out;
}

DncRecords DncCode::Records() const { return RecordsInPieces(PiecesFor(records_ * kDncRecordSize)); }

DncRecords DncCode::RecordsInPieces(std::size_t pieces) const {
    DncRecords out;
    out.reserve(records_ * kDncRecordSize);
    listing::AdviseHugePages(out.data(), out.capacity());
    out.resize(records_ * kDncRecordSize);
    // Pieces of whole chunks, each writing from its first chunk's first record.
    pieces = std::max<std::size_t>(pieces, 1);
    RunPieces(pieces, [&](std::size_t k) {
        const PieceRange c = PieceOf(chunkRecords_.size(), pieces, k);
        if (c.first == c.last) return;
        std::uint8_t* o = out.data() + chunkRecords_[c.first] * kDncRecordSize;
        const std::uint8_t* head = heads_.data() + c.first * kChunk * kDncRecordSize;
        const std::uint8_t* const end =
            heads_.data() + std::min(c.last * kChunk, blockCount()) * kDncRecordSize;
        for (; head < end; head += kDncRecordSize) o += ExpandHead(head, o) * kDncRecordSize;
    });
    return out;
}

std::size_t DncCode::DoAppendLine(std::size_t i, std::string& out) const {
    char buf[kDncLineLength];
    FormatRecordLine(buf, i, record(i).data());
    out.append(buf, kDncLineLength);
    return kDncLineLength;
}

TextBuffer DncCode::DoText() const { return TextInPieces(PiecesFor(records_ * kDncLineLength)); }

TextBuffer DncCode::TextInPieces(std::size_t pieces) const {
    return ListingText(records_, pieces, [&](char* out, std::size_t first, std::size_t last) {
        const std::size_t b = BlockOfRecord(first);
        FormatCodeLines(out, first, last, heads_.data() + b * kDncRecordSize,
                        static_cast<unsigned>(first - FirstRecordOf(b)));
    });
}

}  // namespace vektrum::inline core::inline listings
