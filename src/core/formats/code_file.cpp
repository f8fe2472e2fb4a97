#include "core/formats/code_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "core/formats/line_sink.h"
#include "core/formats/line_words.h"
#include "core/formats/program_text_detail.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vektrum::inline core::inline formats {
namespace {

// Both 4-bit halves at most 9: the byte reads as two decimal digits in hexadecimal.
constexpr std::array<bool, 256> kTwoDigits = [] {
    std::array<bool, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = (b >> 4) <= 9 && (b & 0x0F) <= 9;
    return t;
}();

bool AllTwoDigits(const std::uint8_t* p, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    if (detail::WideCompares()) {
        // Both halves at most 9: (b & 0xF0) <= 0x90 and (b & 0x0F) <= 9, sixteen bytes at a time.
        const __m128i hiMax = _mm_set1_epi8(static_cast<char>(0x90)), loMax = _mm_set1_epi8(9);
        const __m128i hiMask = _mm_set1_epi8(static_cast<char>(0xF0)), loMask = _mm_set1_epi8(0x0F);
        __m128i over = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            over = _mm_or_si128(over, _mm_subs_epu8(_mm_and_si128(b, hiMask), hiMax));
            over = _mm_or_si128(over, _mm_subs_epu8(_mm_and_si128(b, loMask), loMax));
            if ((i & 4095) == 0 && _mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())) != 0xFFFF)
                return false;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())) != 0xFFFF) return false;
    }
#endif
    for (; i < n; ++i)
        if (!kTwoDigits[p[i]]) return false;
    return true;
}

std::span<const std::uint8_t> AsBytes(std::string_view d) {
    return {reinterpret_cast<const std::uint8_t*>(d.data()), d.size()};
}

// Columns of the digits in frame order, for each axis set.
constexpr std::size_t kAxisCols[5] = {col::kX + 1, col::kY + 1, col::kZ + 1, col::kA + 1, col::kB + 1};

// Where each byte of a frame goes in its block line, by tables: the columns of the digits,
// the sign characters the sign bytes give, the line without its variable columns.
struct FrameLineTables {
    std::size_t len = 0;                       // frame length
    std::size_t sign1 = 0, sign2 = 0;          // offsets of the sign bytes in the frame
    std::size_t valueCols[kMaxFrameLength]{};  // frame byte i + 0x30 goes to column valueCols[i]
    std::size_t values = 0;                    // how many frame bytes are written so: all before k
    char blank[kBlockLineLength]{};            // blanks, the sign digits' and the axes' places
};

constexpr FrameLineTables MakeFrameLineTables(AxisSet axes) {
    FrameLineTables t;
    t.len = FrameLength(axes);
    const int nAxes = static_cast<int>(axes);
    for (char& c : t.blank) c = ' ';
    t.blank[kBlockLineLength - 2] = '\r';
    t.blank[kBlockLineLength - 1] = '\n';
    std::size_t i = 0;
    for (int a = 0; a < nAxes; ++a)
        for (std::size_t d = 0; d < 4; ++d) t.valueCols[i++] = kAxisCols[a] + d;
    t.sign1 = i;
    t.valueCols[i++] = col::kSign1;
    if (HasA(axes)) {
        t.sign2 = i;
        t.valueCols[i++] = col::kSign2;
    }
    for (std::size_t d = 0; d < 3; ++d) t.valueCols[i++] = col::kF + d;
    t.valueCols[i++] = col::kP;
    t.values = i;
    return t;
}

constexpr FrameLineTables kFrameLines[3] = {MakeFrameLineTables(AxisSet::Three),
                                            MakeFrameLineTables(AxisSet::Four),
                                            MakeFrameLineTables(AxisSet::Five)};
static_assert(kFrameLines[0].values == 17 && kFrameLines[1].values == 22 && kFrameLines[2].values == 26);

// Appends the block line of one code frame (f points at L bytes): the line's template, then
// its variable columns written in place.
template <int N>
void AppendBlockLineN(std::string& out, const char* number, const std::uint8_t* f) {
    constexpr AxisSet axes = static_cast<AxisSet>(N);
    constexpr const FrameLineTables& t = kFrameLines[N - 3];
    const std::size_t base = out.size();
    out.append(t.blank, kBlockLineLength);
    char* line = out.data() + base;
    std::memcpy(line, number, col::kNumberWidth);
    unsigned sum = 0;
    for (std::size_t i = 0; i < t.values; ++i) {
        line[t.valueCols[i]] = static_cast<char>(f[i] + 0x30);
        sum += f[i];
    }
    const std::uint8_t sign1 = f[t.sign1];
    const std::uint8_t sign2 = HasA(axes) ? f[t.sign2] : 0;
    for (int a = 0; a < N; ++a) {
        const bool negative = a < 3 ? (sign1 >> a) & 1 : (sign2 >> (a - 3)) & 1;
        line[kAxisCols[a] - 1] = negative ? '-' : '+';
    }
    line[col::kK] = static_cast<char>('0' + (10 - sum % 10) % 10);
    const std::uint8_t end = f[t.len - 1];
    if (end == kEndK || end == kEndA) {
        line[col::kEnd] = end == kEndK ? 'K' : 'A';
    } else {  // no end mark: the line is one shorter
        line[col::kEnd] = '\r';
        line[col::kEnd + 1] = '\n';
        out.pop_back();
    }
}

void AppendBlockLine(std::string& out, const char* number, const std::uint8_t* f, AxisSet axes) {
    switch (axes) {
        case AxisSet::Three:
            return AppendBlockLineN<3>(out, number, f);
        case AxisSet::Four:
            return AppendBlockLineN<4>(out, number, f);
        case AxisSet::Five:
            return AppendBlockLineN<5>(out, number, f);
    }
}

// Word-wide forming of block lines: a line is written as 8-byte words (in the byte order of a
// little-endian machine) instead of byte by byte. The axes' four digits stand at the same
// distance in frame and line, so each axis is one 4-byte load, one add of '0' to every byte
// (no byte carries: every byte of a code file that passed its test is at most 0x99) and one
// 8-byte store with its sign and blanks.
constexpr bool kWideLines = std::endian::native == std::endian::little;

std::uint32_t Load32(const void* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
using detail::Store64;
using detail::Word;

constexpr std::size_t kFrameReadAhead = 32;  // what a frame's test and WideBlockLine read from it
constexpr std::size_t kLineWriteAhead = 72;  // what WideBlockLine writes from a line's start

#if defined(__SSE2__)
// Two axes' columns as they stand in a line before their digits are added: the sign ('-' where
// bit 0 or bit 1 of the index is set) and four '0', then three blanks; [4 + i]: the first axis
// alone, the second's columns blank.
constexpr std::array<std::array<std::uint8_t, 16>, 6> kAxisColumns = [] {
    std::array<std::array<std::uint8_t, 16>, 6> t{};
    for (std::size_t i = 0; i < t.size(); ++i)
        for (std::size_t a = 0; a < 2; ++a) {
            const bool present = i < 4 || a == 0;
            const bool negative = ((i & 3) >> a) & 1;
            for (std::size_t c = 0; c < 8; ++c)
                t[i][8 * a + c] = !present || c >= 5 ? ' ' : c == 0 ? (negative ? '-' : '+') : '0';
        }
    return t;
}();

inline __m128i AxisColumns(std::size_t i) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kAxisColumns[i].data()));
}

// Columns 8 to 47 (the axes X to B) of a frame's line, sixteen bytes at a time: each axis' four
// digit bytes moved to an 8-column step by unpacking them with zeros, then '0' and the sign
// added from a table. `signs` holds a bit for each axis, set where it is negative.
template <int N>
void WideAxes(char* line, const std::uint8_t* f, unsigned signs) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i digits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f));  // X, Y, Z, A
    const __m128i xy = _mm_slli_epi64(_mm_unpacklo_epi32(digits, zero), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line + col::kX), _mm_add_epi8(xy, AxisColumns(signs & 3)));
    __m128i za = _mm_slli_epi64(_mm_unpackhi_epi32(digits, zero), 8);
    if constexpr (N == 3)
        za = _mm_add_epi8(_mm_move_epi64(za), AxisColumns(4 + ((signs >> 2) & 1)));
    else
        za = _mm_add_epi8(za, AxisColumns((signs >> 2) & 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line + col::kZ), za);
    if constexpr (N == 5) {
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(f + 16));
        const __m128i bColumns = _mm_slli_epi64(_mm_unpacklo_epi32(b, zero), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(line + col::kB),
                         _mm_add_epi8(bColumns, AxisColumns(4 + ((signs >> 4) & 1))));
    } else {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(line + col::kB), _mm_set1_epi8(' '));
    }
}
#endif

// Writes the block line of one code frame at `line` (which may take 72 bytes) and returns its
// length: what AppendBlockLineN appends, formed in words. `sum` is the sum of the frame's
// values (FrameTest::Sum), which gives k.
template <int N>
std::size_t WideBlockLine(char* line, const char* number, const std::uint8_t* f, unsigned sum) {
    constexpr AxisSet axes = static_cast<AxisSet>(N);
    constexpr const FrameLineTables& t = kFrameLines[N - 3];
    std::memcpy(line, number, col::kNumberWidth);
    const unsigned signs = (f[t.sign1] & 7u) | (HasA(axes) ? f[t.sign2] << 3 : 0u);
#if defined(__SSE2__)
    WideAxes<N>(line, f, signs);
#else
    constexpr std::uint64_t axisWord = Word("+\0\0\0\0   "), blanks = Word("        ");
    for (int a = 0; a < 5; ++a) {
        std::uint64_t w = blanks;
        if (a < N)
            w = (axisWord + (std::uint64_t{(signs >> a) & 1} << 1)) |
                (std::uint64_t{Load32(f + 4 * a) + 0x30303030u} << 8);
        Store64(line + col::kX + 8 * a, w);
    }
#endif
    const std::size_t fAt = t.values - 4;
    // Columns 48 to 55: the sign digits, blanks, f.
    std::uint64_t w = (HasA(axes) ? Word("\0\0   \0\0\0") | (std::uint64_t{f[t.sign2] + 0x30u} << 8)
                                  : Word("\0    \0\0\0")) |
                      (f[t.sign1] + 0x30u) | ((std::uint64_t{Load32(f + fAt) & 0xFFFFFFu} + 0x303030u) << 40);
    Store64(line + col::kSign1, w);
    // Columns 56 to 63: p and k between blanks; then the end mark and CR LF.
    Store64(line + 56, Word("   0   0") + (std::uint64_t{f[fAt + 3]} << 24) +
                           (std::uint64_t{static_cast<unsigned>((10 - sum % 10) % 10)} << 56));
    const std::uint8_t end = f[t.len - 1];
    if (end == kEndK || end == kEndA) {
        Store64(line + 64,
                Word("   \0\r\n  ") | (static_cast<std::uint64_t>(end == kEndA ? 'A' : 'K') << 24));
        return kBlockLineLength;
    }
    Store64(line + 64, Word("   \r\n   "));  // no end mark: the line is one shorter
    return kBlockLineLength - 1;
}

bool AllZero(const std::uint8_t* f, std::size_t n) {
    if (f[n - 1] != 0) return false;  // the end byte: almost always 0x10 or 0x11
    for (std::size_t i = 0; i < n; ++i)
        if (f[i] != 0) return false;
    return true;
}

// The test of the frames the word-wide forming reads (every byte two decimal nibbles), made as
// they are read, and the sum of a frame's values (its bytes before k), which gives k.
#if defined(__SSE2__)
// Sixteen bytes at a time: both halves at most 9 as (b & 0xF0) <= 0x90 and (b & 0x0F) <= 9.
class FrameTest {
public:
    template <std::size_t len, std::size_t values>
    unsigned Sum(const std::uint8_t* f) {
        static_assert(len > 16 && values > 16 && len <= 32 && values <= len);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 16));
        const __m128i hiMax = _mm_set1_epi8(static_cast<char>(0x90)), loMax = _mm_set1_epi8(9);
        const __m128i hiMask = _mm_set1_epi8(static_cast<char>(0xF0)), loMask = _mm_set1_epi8(0x0F);
        const __m128i bLen = _mm_and_si128(b, FirstBytes(len - 16));
        over_ = _mm_or_si128(over_, _mm_subs_epu8(_mm_and_si128(a, hiMask), hiMax));
        over_ = _mm_or_si128(over_, _mm_subs_epu8(_mm_and_si128(a, loMask), loMax));
        over_ = _mm_or_si128(over_, _mm_subs_epu8(_mm_and_si128(bLen, hiMask), hiMax));
        over_ = _mm_or_si128(over_, _mm_subs_epu8(_mm_and_si128(bLen, loMask), loMax));
        const __m128i zero = _mm_setzero_si128();
        const __m128i s = _mm_add_epi64(_mm_sad_epu8(a, zero),
                                        _mm_sad_epu8(_mm_and_si128(b, FirstBytes(values - 16)), zero));
        return static_cast<unsigned>(_mm_cvtsi128_si32(s) + _mm_cvtsi128_si32(_mm_srli_si128(s, 8)));
    }
    bool Passed() const { return _mm_movemask_epi8(_mm_cmpeq_epi8(over_, _mm_setzero_si128())) == 0xFFFF; }

private:
    // The first n bytes of a vector.
    static __m128i FirstBytes(std::size_t n) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFirstBytes + 16 - n));
    }
    static constexpr std::uint8_t kFirstBytes[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    __m128i over_ = _mm_setzero_si128();
};
#else
// A word at a time.
std::uint64_t Load64(const void* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
constexpr std::uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0FULL, kEveryByte = 0x0101010101010101ULL;

// The first `n` bytes of a word (n at most 8).
constexpr std::uint64_t FirstBytes(std::size_t n) {
    return n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
}

// The sum of the first `n` bytes at f, each of two decimal nibbles, read as four words (32
// bytes must be readable). Nibbles are summed apart so that no byte lane overflows: each
// lane gathers at most four nibbles, and all of them come to at most 28 * 9.
template <std::size_t n>
unsigned FrameSum(const std::uint8_t* f) {
    static_assert(n <= 28);
    std::uint64_t lo = 0, hi = 0;
    for (std::size_t w = 0; w * 8 < n; ++w) {
        const std::uint64_t x = Load64(f + 8 * w) & FirstBytes(n - 8 * w);
        lo += x & kLowNibbles;
        hi += (x >> 4) & kLowNibbles;
    }
    // The sum of a word's bytes stands in its top byte after multiplying (totals below 256).
    return static_cast<unsigned>((lo * kEveryByte) >> 56) +
           16 * static_cast<unsigned>((hi * kEveryByte) >> 56);
}

// Nibbles above 9 in a word: each nibble plus 6 carries into bit 4 of its byte exactly then.
constexpr std::uint64_t kSixes = 0x0606060606060606ULL, kCarries = 0x1010101010101010ULL;
template <std::size_t n>
std::uint64_t NibblesOver9(const std::uint8_t* f) {
    std::uint64_t over = 0;
    for (std::size_t w = 0; w * 8 < n; ++w) {
        const std::uint64_t x = Load64(f + 8 * w) & FirstBytes(n - 8 * w);
        over |= ((x & kLowNibbles) + kSixes) | (((x >> 4) & kLowNibbles) + kSixes);
    }
    return over & kCarries;
}

class FrameTest {
public:
    template <std::size_t len, std::size_t values>
    unsigned Sum(const std::uint8_t* f) {
        over_ |= NibblesOver9<len>(f);
        return FrameSum<values>(f);
    }
    bool Passed() const { return over_ == 0; }

private:
    std::uint64_t over_ = 0;
};
#endif

// What AppendFrames did: how many frames from the first the word-wide forming took and tested
// for two decimal nibbles as it read them, and whether they all passed.
struct FramesRead {
    std::size_t tested = 0;
    bool twoDigits = true;
};

template <int N>
FramesRead AppendFramesWide(std::string& out, const std::uint8_t* frames, std::size_t count,
                            std::size_t readable, detail::BlockNumbers& counter) {
    constexpr std::size_t len = FrameLength(static_cast<AxisSet>(N));
    // A copy of the counter: the lines' bytes could be its own, so that it would be read back
    // from memory after every store.
    detail::BlockNumbers number = counter;
    const std::size_t wide =
        readable < kFrameReadAhead ? 0 : std::min(count, (readable - kFrameReadAhead) / len + 1);
    // Lines are formed in a small buffer that stays in the cache and appended a batch at a time.
    constexpr std::size_t kBatch = 128;
    char buf[(kBatch - 1) * kBlockLineLength + kLineWriteAhead];
    FrameTest test;
    std::size_t i = 0;
    while (i < wide) {
        std::size_t used = 0;
        const std::size_t stop = std::min(wide, i + kBatch);
        for (; i < stop; ++i, number.Next()) {
            const std::uint8_t* f = frames + i * len;
            if (AllZero(f, len)) {
                out.append(buf, used);
                counter = number;
                return {i, test.Passed()};
            }
            used +=
                WideBlockLine<N>(buf + used, number.Text(), f, test.Sum<len, kFrameLines[N - 3].values>(f));
        }
        out.append(buf, used);
    }
    counter = number;
    return {i, test.Passed()};
}

// Appends the block lines of `count` frames at `frames` (with `readable` bytes from there on),
// numbered on from `number`, up to the first frame of zeros. The frames the word-wide forming
// takes need not have passed the test for two decimal nibbles: it tests them as it reads them
// (and forms lines that count for nothing where they fail).
FramesRead AppendFrames(std::string& out, const std::uint8_t* frames, std::size_t count, std::size_t readable,
                        AxisSet axes, detail::BlockNumbers& number) {
    FramesRead r;
    if (kWideLines && detail::WideCompares()) {
        switch (axes) {
            case AxisSet::Three:
                r = AppendFramesWide<3>(out, frames, count, readable, number);
                break;
            case AxisSet::Four:
                r = AppendFramesWide<4>(out, frames, count, readable, number);
                break;
            case AxisSet::Five:
                r = AppendFramesWide<5>(out, frames, count, readable, number);
                break;
        }
    }
    const std::size_t len = FrameLength(axes);
    for (std::size_t i = r.tested; i < count; ++i, number.Next()) {
        const std::uint8_t* f = frames + i * len;
        if (AllZero(f, len)) break;
        AppendBlockLine(out, number.Text(), f, axes);
    }
    return r;
}

}  // namespace

BlockLayout LayoutOf(std::string_view text) {
    BlockLayout l;
    const std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos) return l;
    l.hasLead = true;
    l.first = lf + 1;
    const std::size_t rest = text.size() - l.first;
    l.count = (rest + kBlockLineLength - 1) / kBlockLineLength;
    return l;
}

std::size_t FormFrame(std::string_view text, std::size_t start, AxisSet axes, std::uint8_t* out) {
    const char* t = text.data();
    const std::size_t size = text.size();
    auto digit = [&](std::size_t c) -> std::uint8_t {
        const std::size_t i = start + c;
        return i < size ? static_cast<std::uint8_t>(static_cast<unsigned char>(t[i]) - 0x30) : 0;
    };
    std::uint8_t* o = out;
    const int nAxes = static_cast<int>(axes);
    if (start + kBlockLineLength <= size) {  // a whole block line: no bounds to check
        if (axes == AxisSet::Three)
            FormLineFrame<AxisSet::Three>(t + start, out);
        else if (axes == AxisSet::Four)
            FormLineFrame<AxisSet::Four>(t + start, out);
        else
            FormLineFrame<AxisSet::Five>(t + start, out);
        return FrameLength(axes);
    }
    for (int a = 0; a < nAxes; ++a)
        for (int i = 0; i < 4; ++i) *o++ = digit(kAxisCols[a] + i);
    *o++ = digit(col::kSign1);
    if (HasA(axes)) *o++ = digit(col::kSign2);
    for (int i = 0; i < 3; ++i) *o++ = digit(col::kF + i);
    *o++ = digit(col::kP);
    *o++ = digit(col::kK);
    *o++ = start + col::kEnd < size && t[start + col::kEnd] == 'A' ? kEndA : kEndK;
    return static_cast<std::size_t>(o - out);
}

std::string WriteCodeFile(std::string_view text, AxisSet axes) {
    const BlockLayout l = LayoutOf(text);
    std::string out;
    if (!l.hasLead) return out;
    const std::size_t len = FrameLength(axes);
    out.resize(1 + l.count * len);
    auto* o = reinterpret_cast<std::uint8_t*>(out.data());
    *o++ = kLeadByte;
    for (std::size_t i = 0; i < l.count; ++i) o += FormFrame(text, l.BlockStart(i), axes, o);
    return out;
}

std::optional<CodeFile> ReadCodeFile(std::span<const std::uint8_t> file) {
    // The data end with the first 0x11, which stays as the end byte of the last frame.
    const auto* p = file.data();
    const void* term = file.empty() ? nullptr : std::memchr(p, kEndA, file.size());
    const std::size_t dataLen =
        term ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(term) - p) : file.size();
    const std::size_t withTerm = term ? dataLen + 1 : dataLen;
    if (dataLen == 0) return std::nullopt;

    std::size_t lead = 0;
    if (p[0] != kLeadByte) {
        const void* l = dataLen > 1 ? std::memchr(p + 1, kLeadByte, dataLen - 1) : nullptr;
        if (!l) return std::nullopt;
        lead = static_cast<std::size_t>(static_cast<const std::uint8_t*>(l) - p);
    }
    // Every byte from the lead byte on must read as two decimal digits. Where lines are formed a
    // word at a time the frames are tested as they are read, and the rest of the bytes after.
    const bool testWhileReading = kWideLines && detail::WideCompares();
    if (!testWhileReading && !AllTwoDigits(p + lead, withTerm - lead)) return std::nullopt;

    std::size_t frameEnd = lead + 1;
    while (frameEnd < withTerm && p[frameEnd] != kEndK && p[frameEnd] != kEndA) ++frameEnd;
    if (frameEnd >= withTerm) return std::nullopt;
    const std::size_t len = frameEnd - lead;
    AxisSet axes;
    if (len == 19)
        axes = AxisSet::Three;
    else if (len == 24)
        axes = AxisSet::Four;
    else if (len == 28)
        axes = AxisSet::Five;
    else
        return std::nullopt;

    CodeFile result;
    result.axes = axes;
    const std::size_t frames = (withTerm - lead - 1) / len;
    detail::LineSink out(kHeaderLine.size() + frames * kBlockLineLength);
    out.Append(kHeaderLine);
    detail::BlockNumbers number(1);
    const FramesRead read =
        AppendFrames(out.Text(), p + lead + 1, frames, file.size() - lead - 1, axes, number);
    if (testWhileReading) {
        const std::size_t rest = lead + 1 + read.tested * len;
        if (!read.twoDigits || !AllTwoDigits(p + rest, withTerm - rest)) return std::nullopt;  // (lead: 0x10)
    }
    result.text = out.Take();
    return result;
}

std::optional<CodeFile> ReadCodeFile(std::string_view data) { return ReadCodeFile(AsBytes(data)); }

bool AppendIsoCodeFile(std::string_view data, std::string& text) {
    const std::span<const std::uint8_t> file = AsBytes(data);
    constexpr std::size_t len = FrameLength(AxisSet::Four);
    if (file.size() <= len || !AllTwoDigits(file.data(), file.size())) return false;
    const std::size_t frames = (file.size() - 1) / len;
    detail::LineSink out(std::move(text), frames * kBlockLineLength);
    detail::BlockNumbers number(1);
    AppendFrames(out.Text(), file.data() + 1, frames, file.size() - 1, AxisSet::Four, number);
    text = out.Take();
    return true;
}

IsoCodeFile ReadIsoCodeFile(std::span<const std::uint8_t> file) {
    IsoCodeFile result;
    result.passed = AppendIsoCodeFile(
        std::string_view(reinterpret_cast<const char*>(file.data()), file.size()), result.lines);
    return result;
}

IsoCodeFile ReadIsoCodeFile(std::string_view data) { return ReadIsoCodeFile(AsBytes(data)); }

}  // namespace vektrum::inline core::inline formats
