#include "core/listings/dnc_code.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/formats/code_file.h"
#include "core/formats/pieces.h"
#include "core/listings/listing_format.h"

namespace vektrum::inline core::inline listings {
namespace {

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

// The record counter and offset columns of line i; returns the column of the first cell (15,
// or 16 with a five-digit offset).
std::size_t FormatLinePrefix(char* out, std::size_t i) {
    // The record counter (i + 1) is kept in 16 bits; the offset is (counter - 1) * 16 in the
    // same arithmetic, so the two columns agree and the line never exceeds 65 characters.
    const std::uint16_t counter = static_cast<std::uint16_t>(i + 1);
    const std::uint32_t offset = static_cast<std::uint32_t>(static_cast<std::uint16_t>(counter - 1)) * 16u;
    out[0] = '0';
    out[1] = '0';
    out[2] = static_cast<char>('0' + counter / 10000);
    std::memcpy(out + 3, listing::kTwoDigits.pairs[counter / 100 % 100], 2);
    std::memcpy(out + 5, listing::kTwoDigits.pairs[counter % 100], 2);
    out[7] = ' ';
    out[8] = ' ';
    char* o = out + 9;
    if (offset >= 0x10000) *o++ = "0123456789ABCDEF"[offset >> 16];
    listing::PutHex4(o, offset & 0xFFFF);
    o[4] = ' ';
    o[5] = ' ';
    return static_cast<std::size_t>(o + 6 - out);
}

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

// One 65-character listing line plus CR LF.
void FormatRecordLine(char* out, std::size_t i, const std::uint8_t* rec) {
    FormatLineCells(out, FormatLinePrefix(out, i), rec);
}

// Lines [first, last) written one after another from `out`. Most lines differ little from the
// line before: the counter's last digit and the offset's next-to-last hex digit go up by one
// unless they carry, and the records of a block differ only in the repetition index. Such a
// line takes the line before it and writes what changed.
void FormatRecordLines(char* out, std::size_t first, std::size_t last, const std::uint8_t* records) {
    std::size_t start = 0;  // the first cell's column in the line before, 0 for none
    for (std::size_t i = first; i < last; ++i, out += kDncLineLength) {
        const std::uint8_t* rec = records + i * kDncRecordSize;
        const char* prev = out - kDncLineLength;
        const bool sameCells = start != 0 && std::memcmp(rec, rec - kDncRecordSize, 8) == 0 &&
                               std::memcmp(rec + 9, rec + 9 - kDncRecordSize, kDncRecordSize - 9) == 0;
        const auto counter = static_cast<std::uint16_t>(i + 1);
        const unsigned decimal = counter % 10u, hex = static_cast<std::uint16_t>(counter - 1) & 15u;
        if (start != 0 && decimal != 0 && hex != 0) {
            if (sameCells) {
                std::memcpy(out, prev, kDncLineLength);
                std::memcpy(out + start + kIndexCell, listing::kHexPairs.pairs[rec[8]], 2);
            } else {
                std::memcpy(out, prev, 16);
                FormatLineCells(out, start, rec);
            }
            out[6] = static_cast<char>('0' + decimal);
            out[start - 4] = "0123456789ABCDEF"[hex];
            continue;
        }
        const std::size_t at = FormatLinePrefix(out, i);
        if (sameCells && at == start) {
            std::memcpy(out + at, prev + at, kDncLineLength - at);
            std::memcpy(out + at + kIndexCell, listing::kHexPairs.pairs[rec[8]], 2);
        } else {
            FormatLineCells(out, at, rec);
        }
        start = at;
    }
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
    // The axis inserted (three axes) or dropped (five axes), 0-based; a choice made for
    // another axis count falls back to what the closed dialog gives.
    int c = static_cast<int>(choice.axis()) - 1;
    if (choice.axisCount() != n || c < 0 || c >= (n == 3 ? 4 : 5)) c = n == 3 ? 3 : 4;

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

// The p + 1 records of a block whose four values, frequency, f1 digit and flags of byte 13 are
// known, written to `out`; the repetition index goes to byte 8. Returns p + 1.
std::size_t PutRecords(const std::uint16_t (&v)[4], unsigned most, unsigned f1, unsigned freq, unsigned flags,
                       std::size_t ordinal, unsigned p, std::uint8_t* out) {
    const int scale = most < 100 ? 0 : most < 1000 ? 1 : 2;
    // The dividers go by the highest divider bit alone.
    const int bit = (f1 & 8) ? 0 : (f1 & 4) ? 1 : (f1 & 2) ? 2 : 3;
    std::uint8_t rec[kDncRecordSize];
    for (int a = 0; a < 4; ++a) {
        const auto scaled = static_cast<std::uint16_t>(v[a] * kScaleFactor[scale]);
        rec[a * 2] = static_cast<std::uint8_t>(scaled & 0xFF);
        rec[a * 2 + 1] = static_cast<std::uint8_t>(scaled >> 8);
    }
    rec[8] = 0;
    rec[9] = static_cast<std::uint8_t>(freq);
    rec[10] = kDividers[bit][scale][0];
    rec[11] = kDividers[bit][scale][1];
    rec[12] = kScaleCode[scale];
    rec[13] = static_cast<std::uint8_t>(((f1 & 1) ? kFlagF1 : 0) | flags);
    rec[14] = static_cast<std::uint8_t>(ordinal & 0xFF);
    rec[15] = static_cast<std::uint8_t>((ordinal >> 8) & 0xFF);
    std::uint8_t* o = out;
    for (unsigned j = 0; j <= p; ++j, o += kDncRecordSize) {
        std::memcpy(o, rec, kDncRecordSize);
        o[8] = static_cast<std::uint8_t>(j);
    }
    return p + 1;
}

// The records of one four-axis frame written to `out` (room for p + 1 records); returns their
// number, 0 when the product check fails.
std::size_t WriteRecords(const std::uint8_t* f, std::size_t ordinal, bool last, std::uint8_t* out) {
    std::uint16_t v[4];
    std::uint16_t m = 0;
    for (int a = 0; a < 4; ++a) {
        const std::uint8_t* d = f + a * 4;
        v[a] = static_cast<std::uint16_t>(d[0] * 1000u + d[1] * 100u + d[2] * 10u + d[3]);
        if (v[a] > m) m = v[a];
    }
    const unsigned f1 = f[kF];
    const unsigned freq = f[kF + 1] * 10u + f[kF + 2];

    if (FirstProductAboveLimit(f)) return 0;

    const std::uint8_t s1 = f[kSign1], s2 = f[kSign2];
    const unsigned flags = (f[kEnd] == kEndA ? kFlagEndA : 0) | ((s2 & 1) ? 0x08 : 0) | (s1 & 7);
    const std::size_t n = PutRecords(v, m, f1, freq, flags, ordinal, f[kP], out);
    if (last) out[(n - 1) * kDncRecordSize + 13] |= kFlagLast;
    return n;
}

}  // namespace

bool AppendDncRecords(const std::uint8_t* f, std::size_t ordinal, bool last, std::vector<std::uint8_t>& out) {
    const std::size_t at = out.size();
    out.resize(at + (f[kP] + 1u) * kDncRecordSize);
    const std::size_t n = WriteRecords(f, ordinal, last, out.data() + at);
    out.resize(at + n * kDncRecordSize);
    return n != 0;
}

namespace {

// How a run takes a whole block line to its four-axis frame: the line's axis (0 X ... 4 B) that
// each of the four axes takes, -1 for the zero axis inserted into three-axis code, and the
// sign flags of record byte 13 for each value of the line's five sign bits (X, Y, Z from the
// first sign digit, A and B from the second). The same mapping as ToFourAxisFrame.
struct FourAxisMap {
    int source[4] = {0, 1, 2, 3};
    std::uint8_t signFlags[32] = {};
    bool secondSign = false;  // the line's second sign digit counts (four and five axes)
};

FourAxisMap MakeFourAxisMap(AxisSet axes, AxisChoice choice) {
    FourAxisMap m;
    const int n = static_cast<int>(axes);
    if (axes != AxisSet::Four) {
        int c = static_cast<int>(choice.axis()) - 1;
        if (choice.axisCount() != n || c < 0 || c >= (n == 3 ? 4 : 5)) c = n == 3 ? 3 : 4;
        for (int a = 0, src = 0; a < 4; ++a) {
            if (n == 3 && a == c) {
                m.source[a] = -1;
                continue;
            }
            if (n == 5 && src == c) ++src;
            m.source[a] = src++;
        }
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

constexpr std::size_t kLineAxisCols[5] = {col::kX + 1, col::kY + 1, col::kZ + 1, col::kA + 1, col::kB + 1};

// A digit as the code image takes it: the character minus '0', modulo 256.
inline unsigned Digit(const unsigned char* s, std::size_t c) {
    return static_cast<std::uint8_t>(s[c] - 0x30);
}

// The records of a whole block line (the block is not the last of the text), written to `out`
// (room for p + 1 records); returns their number, 0 when the product check fails. Gives what
// FormFrame, ToFourAxisFrame and WriteRecords give, reading the line's columns directly.
std::size_t WriteLineRecords(const unsigned char* s, const FourAxisMap& m, std::size_t ordinal,
                             std::uint8_t* out) {
    std::uint16_t v[4];
    std::uint16_t most = 0;
    for (int a = 0; a < 4; ++a) {
        v[a] = 0;
        if (m.source[a] >= 0) {
            const std::size_t c = kLineAxisCols[m.source[a]];
            v[a] = static_cast<std::uint16_t>(Digit(s, c) * 1000u + Digit(s, c + 1) * 100u +
                                              Digit(s, c + 2) * 10u + Digit(s, c + 3));
        }
        most = std::max(most, v[a]);
    }
    const unsigned f1 = Digit(s, col::kF);
    const unsigned freq = Digit(s, col::kF + 1) * 10u + Digit(s, col::kF + 2);
    // The divisions of the check in turn truncate as one division by their product, and the
    // product grows with the value: the check fails when the largest value fails it.
    const std::uint32_t divisor = ((f1 & 8) ? 1000u : 1u) * ((f1 & 4) ? 100u : 1u) * ((f1 & 2) ? 10u : 1u);
    if (static_cast<std::uint32_t>(most) * freq >= (kDncProductLimit + 1) * divisor) return 0;

    unsigned signs = Digit(s, col::kSign1) & 7u;
    if (m.secondSign) signs |= (Digit(s, col::kSign2) & 3u) << 3;
    const unsigned flags = (s[col::kEnd] == 'A' ? kFlagEndA : 0) | m.signFlags[signs];
    return PutRecords(v, most, f1, freq, flags, ordinal, Digit(s, col::kP), out);
}

// The records of block i (p + 1, p read as FormFrame reads it: 0 beyond the text).
std::size_t RecordsOfBlock(std::string_view text, const BlockLayout& layout, std::size_t i) {
    const std::size_t at = layout.BlockStart(i) + col::kP;
    return 1u +
           (at < text.size() ? static_cast<std::uint8_t>(static_cast<unsigned char>(text[at]) - 0x30) : 0u);
}

// One contiguous run of blocks: how many records its blocks make, and after the run, how many
// it wrote and which block (ordinal) stopped it.
struct BlockPiece {
    PieceRange blocks;
    std::size_t records = 0;  // every block of the piece, as if none failed
    std::size_t firstRecord = 0;
    std::size_t written = 0;
    std::optional<std::size_t> failedBlock;
};

void CountPiece(std::string_view text, const BlockLayout& layout, BlockPiece& piece) {
    std::size_t n = 0;
    for (std::size_t i = piece.blocks.first; i < piece.blocks.last; ++i) n += RecordsOfBlock(text, layout, i);
    piece.records = n;
}

// Writes the records of piece k until its first failing block. A piece stops early, its work
// wasted, once a piece before it has failed: `firstFailed` is the lowest piece that failed.
void WritePiece(std::string_view text, const BlockLayout& layout, AxisSet axes, AxisChoice choice,
                const FourAxisMap& map, std::uint8_t* records, std::vector<BlockPiece>& pieces, std::size_t k,
                std::atomic<std::size_t>& firstFailed) {
    BlockPiece& piece = pieces[k];
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    std::uint8_t* out = records + piece.firstRecord * kDncRecordSize;
    std::uint8_t* const begin = out;
    for (std::size_t i = piece.blocks.first; i < piece.blocks.last; ++i) {
        if (i % 4096 == 0 && firstFailed.load(std::memory_order_relaxed) < k) break;
        std::size_t n;
        if (i + 1 < layout.count) {
            n = WriteLineRecords(t + layout.BlockStart(i), map, i + 1, out);
        } else {
            // The last block: it may be cut short by the end of the text, and it carries the end flag.
            std::uint8_t frame[kMaxFrameLength];
            std::uint8_t frame4[kFrame4];
            FormFrame(text, layout.BlockStart(i), axes, frame);
            ToFourAxisFrame(frame, axes, choice, frame4);
            n = WriteRecords(frame4, i + 1, true, out);
        }
        if (n == 0) {
            piece.failedBlock = i + 1;
            std::size_t before = firstFailed.load(std::memory_order_relaxed);
            while (k < before && !firstFailed.compare_exchange_weak(before, k, std::memory_order_relaxed)) {
            }
            break;
        }
        out += n * kDncRecordSize;
    }
    piece.written = static_cast<std::size_t>(out - begin) / kDncRecordSize;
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

    // Every piece counts its records first, so that each writes its own range of the code (a
    // block's records depend on nothing before it but their place); the code stops at the
    // first failing block, in the first piece that has one.
    pieceCount = std::max<std::size_t>(pieceCount, 1);
    std::vector<BlockPiece> pieces(pieceCount);
    for (std::size_t k = 0; k < pieceCount; ++k) pieces[k].blocks = PieceOf(layout.count, pieceCount, k);
    RunPieces(pieceCount, [&](std::size_t k) { CountPiece(text, layout, pieces[k]); });
    std::size_t total = 0;
    for (BlockPiece& piece : pieces) {
        piece.firstRecord = total;
        total += piece.records;
    }
    r.records.reserve(total * kDncRecordSize);
    listing::AdviseHugePages(r.records.data(), r.records.capacity());
    r.records.resize(total * kDncRecordSize);
    std::atomic<std::size_t> firstFailed{pieceCount};
    RunPieces(pieceCount, [&](std::size_t k) {
        WritePiece(text, layout, axes, r.choice, map, r.records.data(), pieces, k, firstFailed);
    });
    std::size_t used = total;
    for (const BlockPiece& piece : pieces) {
        if (piece.failedBlock) {
            r.status = DncStatus::ProductLimit;
            r.failure = DncFailure{*piece.failedBlock};
            used = piece.firstRecord + piece.written;
            break;
        }
    }
    r.records.resize(used * kDncRecordSize);
    return r;
}

std::size_t DncCode::DoAppendLine(std::size_t i, std::string& out) const {
    char buf[kDncLineLength];
    FormatRecordLine(buf, i, records.data() + i * kDncRecordSize);
    out.append(buf, kDncLineLength);
    return kDncLineLength;
}

std::string DncCode::DoText() const { return TextInPieces(PiecesFor(recordCount() * kDncLineLength)); }

std::string DncCode::TextInPieces(std::size_t pieces) const {
    const std::size_t n = recordCount();
    const std::size_t total = n * kDncLineLength;
    pieces = std::max<std::size_t>(pieces, 1);
    std::string out;
    listing::ReserveLarge(out, total);
    // Every line has the same length, so each piece knows where its lines go. A string takes
    // its size with one fill, on this thread; meanwhile the other pieces have the system map
    // the fresh pages ahead of the fill (the filling thread maps the first part itself, one
    // part in pieces + 1). The pieces then write their lines over the fill.
    char* const base = out.data();
    RunPieces(pieces, [&](std::size_t k) {
        if (k == 0) {
            out.resize(total, ' ');
            return;
        }
        const std::size_t own = total / (pieces + 1);
        const PieceRange r = PieceOf(total - own, pieces - 1, k - 1);
        listing::PrefaultPages(base + own + r.first, r.last - r.first);
    });
    RunPieces(pieces, [&](std::size_t k) {
        const PieceRange r = PieceOf(n, pieces, k);
        FormatRecordLines(base + r.first * kDncLineLength, r.first, r.last, records.data());
    });
    return out;
}

}  // namespace vektrum::inline core::inline listings
