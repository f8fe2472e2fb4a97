#include "core/iso/records.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>

namespace vektrum::inline core::iso {
namespace {

constexpr std::size_t kMaxLine = 999;

// One line of a record file, scanned once up to its line feed: where its words start, and
// whether it is a trace line. For the words the line is a C string: a NUL byte ends it.
struct LineWords {
    std::size_t length = 0;               // bytes before the line feed (or the end of the data)
    std::size_t end = 0;                  // bytes before the first NUL
    std::size_t at[5] = {0, 0, 0, 0, 0};  // G, X, Y, Z, F: 1 + the letter's position; 0 when absent
    bool terminated = false;              // ended by a line feed
    bool trace = false;                   // holds "Input" or "Output"
};

// Bytes the line scan stops at: the line feed, NUL, the word letters and the first letters of
// "Input" and "Output".
enum : std::uint8_t { kPlain, kLf, kNul, kWordG, kWordX, kWordY, kWordZ, kWordF, kI, kO };
constexpr std::array<std::uint8_t, 256> kByteClass = [] {
    std::array<std::uint8_t, 256> t{};
    t['\n'] = kLf;
    t['\0'] = kNul;
    t['G'] = kWordG;
    t['X'] = kWordX;
    t['Y'] = kWordY;
    t['Z'] = kWordZ;
    t['F'] = kWordF;
    t['I'] = kI;
    t['O'] = kO;
    return t;
}();

// Scans the line starting at `p`; false when it has more than kMaxLine bytes.
bool ScanLine(const char* p, const char* dataEnd, LineWords& w) {
    const std::size_t avail = static_cast<std::size_t>(dataEnd - p);
    const std::size_t limit = avail < kMaxLine + 1 ? avail : kMaxLine + 1;
    bool inText = true;
    std::size_t i = 0;
    for (; i < limit; ++i) {
        const std::uint8_t k = kByteClass[static_cast<unsigned char>(p[i])];
        if (k == kPlain) continue;
        if (k == kLf) break;
        if (!inText) continue;
        if (k == kNul) {
            inText = false;
            w.end = i;
        } else if (k == kI) {
            if (std::string_view(p + i, std::min<std::size_t>(5, avail - i)) == "Input") w.trace = true;
        } else if (k == kO) {
            if (std::string_view(p + i, std::min<std::size_t>(6, avail - i)) == "Output") w.trace = true;
        } else if (w.at[k - kWordG] == 0) {
            w.at[k - kWordG] = i + 1;
        }
    }
    if (i > kMaxLine) return false;
    w.length = i;
    w.terminated = i < avail;
    if (inText) w.end = i;
    return true;
}

// The words of a scanned line into a record; an absent G is the one of the record before.
void FillRecord(std::string_view line, const LineWords& w, const Field<2>& previousG, Record& r) {
    if (w.at[0])
        r.g.assign(line.substr(w.at[0], 2));
    else
        r.g = previousG;
    for (int a = 0; a < 3; ++a) {
        if (w.at[1 + a])
            r.xyz[a].assign(line.substr(w.at[1 + a], 7));
        else
            r.xyz[a].clear();
    }
    if (w.at[4])
        r.f.assign(line.substr(w.at[4], 4));
    else
        r.f.clear();
}

// Bytes that make a field read back as something else: the word letters (a field holding one
// would give its word to the wrong letter), the first letters of the trace words, NUL and LF.
constexpr std::array<bool, 256> kReadBackStop = [] {
    std::array<bool, 256> t{};
    for (unsigned char c : std::string_view("GXYZFIO\n", 8)) t[c] = true;
    t[0] = true;
    return t;
}();

// A field that reads back as itself: absent, or whole (its letter takes exactly its
// characters back) and free of the bytes above.
template <std::size_t N>
bool ReadsBackAsItself(const Field<N>& f) {
    if (f.empty()) return true;
    if (f.size() != N) return false;
    for (char c : f.view())
        if (kReadBackStop[static_cast<unsigned char>(c)]) return false;
    return true;
}
bool ReadsBackAsItself(const Coord& c) { return c.readsBackAsItself(); }

// "00" to "99": the two digits of every value below 100, the first in the low byte.
constexpr std::array<std::uint16_t, 100> kTwoDigits = [] {
    std::array<std::uint16_t, 100> t{};
    for (int i = 0; i < 100; ++i) t[i] = static_cast<std::uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
    return t;
}();

// The character `first` and the six digits of v < 1000000, the first character in the low
// byte: a coordinate's text as one word, stored at once.
std::uint64_t SignAndSixDigits(char first, std::uint32_t v) {
    return static_cast<unsigned char>(first) | std::uint64_t{kTwoDigits[v / 10000]} << 8 |
           std::uint64_t{kTwoDigits[v / 100 % 100]} << 24 | std::uint64_t{kTwoDigits[v % 100]} << 40;
}

}  // namespace

void Coord::SetText(std::uint64_t text) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(chars_.data(), &text, sizeof text);
    } else {
        for (std::size_t i = 0; i < chars_.size(); ++i) chars_[i] = static_cast<char>(text >> (8 * i));
    }
    size_ = kCapacity;
    readsBack_ = true;  // digits and signs only
}

void Coord::assign(std::string_view s) {
    size_ = static_cast<std::uint8_t>(s.size() < kCapacity ? s.size() : kCapacity);
    readsBack_ = size_ == 0 || size_ == kCapacity;
    for (std::size_t i = 0; i < size_; ++i) {
        chars_[i] = s[i];
        if (kReadBackStop[static_cast<unsigned char>(s[i])]) readsBack_ = false;
    }
    value_ = size_ ? CoordValue(view()) : 0;
}

const Record* RecordReadBack::Pass(const Record& written, Record& read) {
    if (!written.g.empty() && ReadsBackAsItself(written.g) && ReadsBackAsItself(written.xyz[0]) &&
        ReadsBackAsItself(written.xyz[1]) && ReadsBackAsItself(written.xyz[2]) &&
        ReadsBackAsItself(written.f)) {
        lastG_ = written.g;
        return &written;
    }
    return Next(written, read) ? &read : nullptr;
}

bool RecordReadBack::PassPiecesOf(const Record& source) {
    // A piece's coordinates are MakeCoord's: signs and digits, always read back.
    if (source.g.empty() || !ReadsBackAsItself(source.g) || !ReadsBackAsItself(source.f)) return false;
    lastG_ = source.g;
    return true;
}

void RecordSink::TakePieces(const Record& source, std::span<const PieceRun> runs) {
    ForEachPiece(source, runs, [this](const Record& piece) { Take(piece); });
}

bool RecordReadBack::Next(const Record& written, Record& read) {
    if (ReadsBackAsItself(written.g) && ReadsBackAsItself(written.xyz[0]) &&
        ReadsBackAsItself(written.xyz[1]) && ReadsBackAsItself(written.xyz[2]) &&
        ReadsBackAsItself(written.f)) {
        read = written;
        if (read.g.empty()) read.g = lastG_;
        lastG_ = read.g;
        return true;
    }
    line_.clear();
    WriteRecord(written, line_);
    LineWords w;
    ScanLine(line_.data(), line_.data() + line_.size(), w);  // a record's line is short
    if (w.trace) return false;
    FillRecord(std::string_view(line_.data(), w.end), w, lastG_, read);
    lastG_ = read.g;
    return true;
}

std::optional<RecordList> ReadRecords(std::string_view data) {
    RecordList list;
    list.records.reserve(data.size() / 24 + 2);
    std::size_t lineFeeds = 0, traceLines = 0;
    const char* p = data.data();
    const char* const end = data.data() + data.size();
    for (;;) {
        LineWords w;
        if (!ScanLine(p, end, w)) return std::nullopt;
        const std::string_view line(p, w.end);
        if (w.trace) {
            // Only counted lines lower the count: an unterminated trace line was never counted.
            if (w.terminated) ++traceLines;
        } else {
            Record& r = list.records.emplace_back();
            const Field<2> none;
            FillRecord(line, w, list.records.size() > 1 ? list.records[list.records.size() - 2].g : none, r);
        }
        if (!w.terminated) break;
        ++lineFeeds;
        p += w.length + 1;
    }
    list.count = lineFeeds - traceLines;
    if (list.records.size() < list.count + 1) list.records.emplace_back();
    return list;
}

void WriteRecord(const Record& r, std::string& out) {
    if (!r.g.empty()) out.append(1, 'G').append(r.g.view());
    for (int a = 0; a < 3; ++a)
        if (!r.xyz[a].empty()) out.append(1, kAxisLetters[a]).append(r.xyz[a].view());
    if (!r.f.empty()) out.append(1, 'F').append(r.f.view());
    out.append("\r\n");
}

std::int32_t CoordValue(std::string_view t) {
    std::size_t i = 0;
    if (t.size() == 7 && (t[0] == '+' || t[0] == '-')) {
        // The stages' own form: a sign and six digits.
        std::int32_t v = 0;
        for (i = 1; i < 7 && t[i] >= '0' && t[i] <= '9'; ++i) v = v * 10 + (t[i] - '0');
        return t[0] == '-' ? -v : v;
    }
    while (i < t.size() && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    std::int32_t v = 0;  // at most 7 characters: no overflow
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) v = v * 10 + (t[i] - '0');
    return negative ? -v : v;
}

Coord MakeCoord(const Coord& source, std::uint32_t magnitude) {
    Coord c;
    if (source.empty()) return c;
    if (magnitude > 999999) {
        // Only a positive source can be this long (a sign leaves six digits).
        magnitude = std::min<std::uint32_t>(magnitude, 9999999);
        c.SetText(SignAndSixDigits(static_cast<char>('0' + magnitude / 1000000), magnitude % 1000000));
        c.value_ = static_cast<std::int32_t>(magnitude);
        return c;
    }
    const bool negative = IsNegative(source);
    c.SetText(SignAndSixDigits(negative ? '-' : '+', magnitude));
    c.value_ = negative ? -static_cast<std::int32_t>(magnitude) : static_cast<std::int32_t>(magnitude);
    return c;
}

Record MovePiece(const Record& source, const Magnitudes& magnitudes) {
    Record piece;
    piece.g = source.g;
    piece.f = source.f;
    for (int a = 0; a < 3; ++a) piece.xyz[a] = MakeCoord(source.xyz[a], magnitudes[a]);
    return piece;
}

void AppendNumber(std::string& out, std::int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void AppendInputTrace(const Record& s, std::string& out) {
    out.append("Input: X=").append(s.xyz[0].view());
    out.append("  Y=").append(s.xyz[1].view());
    out.append("  Z=").append(s.xyz[2].view()).append("\r\n");
}

}  // namespace vektrum::inline core::iso
