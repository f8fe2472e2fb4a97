// Lines of one shape read from the shape: CAM post-processors write their numbers with a fixed
// count of decimals, so that a run of move lines mostly differs in its digits alone.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VEKTRUM_GCODE_AVX2 1
#endif

#include "core/iso/gcode_move_line.h"

namespace vektrum::inline core::iso {

// The shape of a line that ReadGcodeMoveLine took: its bytes up to its line feed, of which the
// digits of its line number and of its numbers may differ in a line of the same shape. Such a
// line holds the same words, in the same places, with numbers of the same count of digits
// before and after their points and the same signs: ReadGcodeMoveLine takes it too, and Read
// finds in it what ReadGcodeMoveLine finds, with one comparison of its bytes and each number
// read from the place the shape knows, without a scan of the line.
class GcodeMoveShape {
public:
    // Learns the shape of the line at `p`, which ReadGcodeMoveLine read into `l` and found to
    // end before `next`.
    void Learn(const char* p, const char* next, const GcodeMoveLine& l);

    // Reads the line at `p` into `out` when it has the shape learnt: gives the byte after its
    // line feed, or nullptr (always before anything is learnt). Reads at most
    // kGcodeMoveLineReach bytes from `p`, which must all be readable; writes `out` only when
    // it reads the line.
    template <bool kPlain = false>
    const char* Read(const char* p, GcodeMoveLine& out) const;

    // A number of the shape: where its digits stand and how to read them.
    struct Number {
        std::uint8_t slot = 0;  // 0-2: axis X, Y, Z; 3: feed
        std::uint8_t at = 0;    // its first digit (or its point) in the line
        std::uint8_t whole = 0, decimals = 0;
        bool negative = false;
        bool oneWord = false;    // its digits and point within eight bytes from `at`
        std::uint8_t shift = 0;  // one word: the bits that move its digits to the top
        std::uint64_t low = 0;   // one word: the bytes before its point
    };
    static constexpr std::size_t kMaxNumbers = 4;

    // How the lines of a run are compared with the shape: eight bytes at a time in plain
    // integers, or sixteen (SSE2) or thirty-two (AVX2, where the processor has it) at a time.
    enum class Lanes { Plain, Sse2, Avx2 };
    // Whether the processor has AVX2 (always false where this code has no AVX2 path).
    static bool HasAvx2();

    // The lines of the shape from `p` on, at most `max` of them, each starting before `stop`:
    // the mantissa of the shape's number k on the run's line i goes to mantissas[k][i]. Leaves
    // `p` at the line after them and gives how many there are. Reads as Read does; Lanes::Avx2
    // only where HasAvx2().
    template <Lanes kLanes, std::size_t kMax>
    std::size_t ReadRun(const char*& p, const char* stop, std::size_t max,
                        std::int64_t (&mantissas)[kMaxNumbers][kMax]) const;

    bool Learnt() const { return length_ != 0; }
    int Motion() const { return motion_; }  // -1 without G0 or G1
    unsigned Axes() const { return axes_; }
    bool HasFeed() const { return hasFeed_; }
    std::size_t Count() const { return count_; }
    const Number& NumberAt(std::size_t k) const { return numbers_[k]; }

private:
    static constexpr unsigned kWindow = gcode_move_line::kWindow;
    static constexpr std::uint64_t kEachByte = gcode_move_line::kEachByte;

    // Whether the line at `p` has the shape's bytes up to its line feed, digits where the shape
    // has a number's digit.
    template <bool kPlain>
    bool Same(const char* p) const {
        return length_ != 0 && (kPlain ? SameShapePlain(p) : SameShapeSse2(p));
    }
    bool SameShapePlain(const char* p) const;
    bool SameShapeSse2(const char* p) const;
    // Asks for the text a little ahead of a line being compared: the processor's own
    // prefetching stops at every small page and leaves the compare waiting for the next lines.
    static void Prefetch([[maybe_unused]] const char* p) {
#if defined(__GNUC__)
        __builtin_prefetch(p + 2048);
#endif
    }
    // How many lines of the shape there are from `p` on, at most `max`, each starting before
    // `stop`.
    template <bool kPlain>
    std::size_t RunLength(const char* p, const char* stop, std::size_t max) const;
    std::size_t RunLengthAvx2(const char* p, const char* stop, std::size_t max) const;
    // The mantissas of number `k` (one word) on the first n - n % 4 of the `n` lines of the shape
    // from `p` on, four lines at a time; gives how many lines it read.
    std::size_t MantissasAvx2(const char* p, std::size_t n, const Number& k, std::int64_t* out) const;
    // The mantissa of number `k` in a line of the shape at `p`.
    static std::int64_t Mantissa(const char* p, const Number& k);

    alignas(32) char bytes_[kWindow] = {};
    // 0xFF for a byte that is a digit of the line number or of a number, 0 for one that is the
    // same in every line of the shape (and after the line feed).
    alignas(32) unsigned char digits_[kWindow] = {};
    std::uint64_t lineMask_ = 0;  // bit i: byte i is the line's, up to its line feed
    std::uint64_t lastWord_ = 0;  // the line's bytes in its last eight-byte word
    unsigned length_ = 0;         // with the line feed; 0 before anything is learnt
    int motion_ = -1;
    unsigned axes_ = 0;
    bool hasFeed_ = false;
    Number numbers_[kMaxNumbers];
    unsigned count_ = 0;
};

inline void GcodeMoveShape::Learn(const char* p, const char* next, const GcodeMoveLine& l) {
    using namespace gcode_move_line;
    // Eight bytes at a time, without a loop over the bytes: a line of a new shape is learnt
    // wherever the shape changes, which in some programs is every few lines.
    length_ = static_cast<unsigned>(next - p);
    std::memcpy(bytes_, p, kWindow);  // the bytes after the line feed are never compared
    lineMask_ = length_ == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << length_) - 1;
    lastWord_ = length_ % 8 == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * (length_ % 8))) - 1;
    constexpr std::uint64_t kHigh = kEachByte * 0x80;
    constexpr std::uint64_t kGather = 0x0102040810204080;  // the high bits of the bytes into one byte
    std::uint64_t digitBits = 0;                           // bit i: byte i is a digit
    for (unsigned k = 0; k < kWindow / 8; ++k) {
        const std::uint64_t high = ~NonDigits(Load8(p + 8 * k)) & kHigh;
        const std::uint64_t inLine = 8 * k + 8 <= length_ ? ~std::uint64_t{0}
                                     : 8 * k >= length_   ? 0
                                                          : lastWord_;
        const std::uint64_t bytes = (high >> 7) * 0xFF & inLine;
        std::memcpy(digits_ + 8 * k, &bytes, 8);
        digitBits |= (((high >> 7) * kGather) >> 56) << (8 * k);
    }
    // The digits of G0 or G1 (one or two) are the same in every line of the shape.
    if (l.motion >= 0) digits_[l.motionAt + 1] = digits_[l.motionAt + 2] = 0;
    motion_ = l.motion;
    axes_ = l.axes;
    hasFeed_ = l.hasFeed;
    count_ = 0;
    auto learn = [&](unsigned slot, unsigned letterAt, const GcodeNumber& n) {
        Number& k = numbers_[count_++];
        k.slot = static_cast<std::uint8_t>(slot);
        unsigned at = letterAt + 1;
        k.negative = p[at] == '-';
        at += p[at] == '-' || p[at] == '+';
        // The digits before the point end at the first byte that is no digit, at most the line
        // feed.
        const auto whole = static_cast<unsigned>(std::countr_zero(~digitBits >> at));
        k.at = static_cast<std::uint8_t>(at);
        k.whole = static_cast<std::uint8_t>(whole);
        k.decimals = n.decimals;
        const unsigned point = p[at + whole] == '.';
        const unsigned count = whole + n.decimals;
        k.oneWord = count + point <= 8;
        k.shift = static_cast<std::uint8_t>(8 * (8 - count));
        k.low = whole == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * whole);
    };
    for (unsigned a = 0; a < 3; ++a)
        if (l.axes & (1u << a)) learn(a, l.axisAt[a], l.axis[a]);
    if (l.hasFeed) learn(3, l.feedAt, l.feed);
}

inline bool GcodeMoveShape::SameShapePlain(const char* p) const {
    using namespace gcode_move_line;
    constexpr std::uint64_t kHigh = kEachByte * 0x80, kLow7 = kEachByte * 0x7F;
    std::uint64_t bad = 0;
    for (unsigned k = 0; 8 * k < length_; ++k) {
        const std::uint64_t w = Load8(p + 8 * k);
        std::uint64_t d;
        std::memcpy(&d, digits_ + 8 * k, sizeof d);
        const std::uint64_t diff = w ^ Load8(bytes_ + 8 * k);
        const std::uint64_t differs = (((diff & kLow7) + kLow7) | diff) & kHigh;
        // A differing byte is right only where the shape has a digit and the line has one too.
        bad |= differs & ~(d & ~NonDigits(w)) & (8 * k + 8 > length_ ? lastWord_ : ~std::uint64_t{0});
    }
    return bad == 0;
}

#if defined(__SSE2__)
inline bool GcodeMoveShape::SameShapeSse2(const char* p) const {
    // '0'-'9' moved to -128..-119, so that one comparison tells a digit.
    const __m128i toDigits = _mm_set1_epi8(static_cast<char>(0x80 - '0'));
    const __m128i afterDigits = _mm_set1_epi8(-128 + 10);
    std::uint64_t same = 0;
    for (unsigned k = 0; 16 * k < length_; ++k) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i t = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes_ + 16 * k));
        const __m128i d = _mm_load_si128(reinterpret_cast<const __m128i*>(digits_ + 16 * k));
        const __m128i digit = _mm_cmplt_epi8(_mm_add_epi8(c, toDigits), afterDigits);
        const __m128i ok = _mm_or_si128(_mm_cmpeq_epi8(c, t), _mm_and_si128(d, digit));
        same |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(ok))} << (16 * k);
    }
    return (same & lineMask_) == lineMask_;
}
#else
inline bool GcodeMoveShape::SameShapeSse2(const char* p) const { return SameShapePlain(p); }
#endif

inline std::int64_t GcodeMoveShape::Mantissa(const char* p, const Number& k) {
    using namespace gcode_move_line;
    const std::uint64_t w = Load8(p + k.at);
    std::uint64_t value;
    if (k.oneWord) [[likely]] {
        // The point taken out and the decimals moved down over it (as ReadPlainNumber does).
        value = EightDigitsValue((((w & k.low) | ((w >> 8) & ~k.low)) - kEachByte * '0') << k.shift);
    } else {
        value = DigitsValue(w, k.whole) * kPow10Int[k.decimals] +
                DigitsValue(Load8(p + k.at + k.whole + 1), k.decimals);
    }
    const auto v = static_cast<std::int64_t>(value);
    return k.negative ? -v : v;
}

template <bool kPlain>
inline const char* GcodeMoveShape::Read(const char* p, GcodeMoveLine& out) const {
    if (!Same<kPlain>(p)) return nullptr;
    out.motion = motion_;
    out.axes = axes_;
    out.hasFeed = hasFeed_;
    for (unsigned i = 0; i < count_; ++i) {
        const Number& k = numbers_[i];
        GcodeNumber& n = k.slot < 3 ? out.axis[k.slot] : out.feed;
        n.mantissa = Mantissa(p, k);
        n.decimals = k.decimals;
    }
    return p + length_;
}

template <bool kPlain>
inline std::size_t GcodeMoveShape::RunLength(const char* p, const char* stop, std::size_t max) const {
    std::size_t n = 0;
    for (; n < max && p < stop && Same<kPlain>(p); ++n) {
        Prefetch(p);
        p += length_;
    }
    return n;
}

#if defined(VEKTRUM_GCODE_AVX2)
inline bool GcodeMoveShape::HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Compiled for AVX2 whatever the build's target (only AVX2: no fused multiply-add, which would
// change results elsewhere), and called only where the processor has it.
__attribute__((target("avx2"))) inline std::size_t GcodeMoveShape::RunLengthAvx2(const char* p,
                                                                                 const char* stop,
                                                                                 std::size_t max) const {
    if (length_ == 0) return 0;
    const __m256i toDigits = _mm256_set1_epi8(static_cast<char>(0x80 - '0'));
    const __m256i afterDigits = _mm256_set1_epi8(-128 + 10);
    const __m256i bytes0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes_));
    const __m256i bytes1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes_ + 32));
    const __m256i digits0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(digits_));
    const __m256i digits1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(digits_ + 32));
    const std::uint64_t line = lineMask_;
    const bool two = length_ > 32;
    std::size_t n = 0;
    for (; n < max && p < stop; ++n, p += length_) {
        Prefetch(p);
        // The bytes that are right: the shape's, or a digit where the shape has a number's digit.
        const __m256i c0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i digit0 = _mm256_cmpgt_epi8(afterDigits, _mm256_add_epi8(c0, toDigits));
        const __m256i ok0 = _mm256_or_si256(_mm256_cmpeq_epi8(c0, bytes0), _mm256_and_si256(digits0, digit0));
        std::uint64_t same = static_cast<std::uint32_t>(_mm256_movemask_epi8(ok0));
        if (two) {
            const __m256i c1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
            const __m256i digit1 = _mm256_cmpgt_epi8(afterDigits, _mm256_add_epi8(c1, toDigits));
            const __m256i ok1 =
                _mm256_or_si256(_mm256_cmpeq_epi8(c1, bytes1), _mm256_and_si256(digits1, digit1));
            same |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(ok1))} << 32;
        }
        if ((same & line) != line) break;
    }
    return n;
}
__attribute__((target("avx2"))) inline std::size_t GcodeMoveShape::MantissasAvx2(const char* p, std::size_t n,
                                                                                 const Number& k,
                                                                                 std::int64_t* out) const {
    // Mantissa's steps on four lines at once, a line to each 64-bit lane: the point taken out,
    // the digits moved to the top, pairs of digits formed in bytes, then groups of four in
    // 32 bits, then the whole in 64.
    using gcode_move_line::kEachByte;
    const __m256i low = _mm256_set1_epi64x(static_cast<long long>(k.low));
    const __m128i shift = _mm_cvtsi32_si128(k.shift);
    const __m256i zeros = _mm256_set1_epi64x(static_cast<long long>(kEachByte * '0'));
    const __m256i pairs = _mm256_set1_epi64x(0x00FF00FF00FF00FF);
    const __m256i hundredAndOne = _mm256_set1_epi32(100 | 1 << 16);
    const __m256i tenThousand = _mm256_set1_epi64x(10000);
    const __m256i sign = _mm256_set1_epi64x(k.negative ? -1 : 0);
    const std::size_t step = length_;
    const char* line = p + k.at;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4, line += 4 * step) {
        std::int64_t w[4];
        for (int j = 0; j < 4; ++j) std::memcpy(&w[j], line + j * step, 8);
        const __m256i word = _mm256_setr_epi64x(w[0], w[1], w[2], w[3]);
        __m256i v = _mm256_or_si256(_mm256_and_si256(word, low), _mm256_andnot_si256(low, _mm256_srli_epi64(word, 8)));
        v = _mm256_sll_epi64(_mm256_sub_epi64(v, zeros), shift);
        v = _mm256_add_epi64(_mm256_add_epi64(_mm256_slli_epi64(v, 3), _mm256_slli_epi64(v, 1)), _mm256_srli_epi64(v, 8));
        v = _mm256_madd_epi16(_mm256_and_si256(v, pairs), hundredAndOne);
        v = _mm256_add_epi64(_mm256_mul_epu32(v, tenThousand), _mm256_srli_epi64(v, 32));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_sub_epi64(_mm256_xor_si256(v, sign), sign));
    }
    return i;
}
#else
inline bool GcodeMoveShape::HasAvx2() { return false; }
inline std::size_t GcodeMoveShape::RunLengthAvx2(const char* p, const char* stop, std::size_t max) const {
    return RunLength<false>(p, stop, max);
}
inline std::size_t GcodeMoveShape::MantissasAvx2(const char*, std::size_t, const Number&, std::int64_t*) const {
    return 0;
}
#endif

template <GcodeMoveShape::Lanes kLanes, std::size_t kMax>
inline std::size_t GcodeMoveShape::ReadRun(const char*& p, const char* stop, std::size_t max,
                                           std::int64_t (&mantissas)[kMaxNumbers][kMax]) const {
    // The lines of the shape first, then each number over all of them, its place and form kept
    // in registers.
    const std::size_t n = kLanes == Lanes::Avx2   ? RunLengthAvx2(p, stop, max)
                          : kLanes == Lanes::Sse2 ? RunLength<false>(p, stop, max)
                                                  : RunLength<true>(p, stop, max);
    for (unsigned k = 0; k < count_; ++k) {
        const Number number = numbers_[k];
        const char* line = p;
        if (number.oneWord) {
            // As Mantissa reads it, its form's branches taken once for the run.
            using namespace gcode_move_line;
            const std::uint64_t low = number.low, high = ~number.low;
            const unsigned shift = number.shift;
            const std::uint64_t sign = number.negative ? ~std::uint64_t{0} : 0;
            std::size_t i = 0;
            if constexpr (kLanes == Lanes::Avx2) {
                i = MantissasAvx2(p, n, number, mantissas[k]);
                line += i * length_;
            }
            for (; i < n; ++i, line += length_) {
                const std::uint64_t w = Load8(line + number.at);
                const std::uint64_t value =
                    EightDigitsValue((((w & low) | ((w >> 8) & high)) - kEachByte * '0') << shift);
                mantissas[k][i] = static_cast<std::int64_t>((value ^ sign) - sign);
            }
        } else {
            for (std::size_t i = 0; i < n; ++i, line += length_) mantissas[k][i] = Mantissa(line, number);
        }
    }
    p += n * length_;
    return n;
}

}  // namespace vektrum::inline core::iso
