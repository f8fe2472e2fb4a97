#include "core/iso/gcode_convert.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/formats/program_text_detail.h"
#include "core/iso/feed_word.h"
#include "core/iso/gcode_move_line.h"
#include "core/iso/gcode_move_shape.h"
#include "core/iso/gcode_piece.h"
#include "core/iso/gcode_reader.h"

namespace vektrum::inline core::iso {
namespace {

// Positions as written are kept exactly, in ticks of 1e-7 mm (an inch is 254,000,000 ticks),
// so that absolute and incremental programs reach the same targets.
constexpr std::int64_t kTicksPerMm = 10'000'000;
constexpr std::int64_t kTicksPerInch = 254'000'000;
constexpr double kMaxCoordMm = 100000;  // 100 m: anything beyond is a fault in the program
constexpr std::int64_t kMaxCoordTicks = static_cast<std::int64_t>(kMaxCoordMm) * kTicksPerMm;
constexpr std::int64_t kMaxAxisMove = 999999;
constexpr double kArcFitMm = 0.002;  // how far an arc's end may lie off its radius
constexpr std::uint32_t kMaxFeedValue = 99999;
constexpr double kMaxDwellSeconds = 100000;  // a dwell record holds 9999.99 s: at most 11 records
constexpr double kPi = 3.14159265358979323846;

constexpr std::int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
// Ticks of one last digit of a number in millimetres with 0-7 decimals.
constexpr std::int64_t kTicksPerDigit[] = {10'000'000, 1'000'000, 100'000, 10'000, 1'000, 100, 10, 1};

__extension__ using Int128 = __int128;

// q = num / den rounded half away from zero; den > 0.
std::int64_t DivRound(Int128 num, std::int64_t den) {
    Int128 q = num / den;
    const Int128 r = num % den;
    if (2 * (r < 0 ? -r : r) >= den) q += num < 0 ? -1 : 1;
    return static_cast<std::int64_t>(q);
}

// The same for |num| below 2^62: half of `den` added away from zero, then the quotient
// truncated; a constant `den` makes the division a multiplication.
constexpr std::int64_t DivRound64(std::int64_t num, std::int64_t den) {
    return (num + (num < 0 ? -(den / 2) : den / 2)) / den;
}
static_assert(DivRound64(5, 10) == 1 && DivRound64(4, 10) == 0 && DivRound64(-5, 10) == -1 &&
              DivRound64(-4, 10) == 0 && DivRound64(15, 10) == 2 && DivRound64(-25, 10) == -3 &&
              DivRound64(3, 7) == 0 && DivRound64(4, 7) == 1 && DivRound64(-4, 7) == -1 &&
              DivRound64(-3, 7) == 0);

// The inch side of Ticks.
std::int64_t InchTicks(const GcodeNumber& n) {
    // Up to six decimals an inch digit is a whole number of ticks; small mantissas then need
    // no 128-bit division.
    constexpr std::int64_t kSmall = std::int64_t{1} << 35;
    if (n.decimals <= 6 && n.mantissa < kSmall && n.mantissa > -kSmall)
        return n.mantissa * (kTicksPerInch / kPow10[n.decimals]);
    // Eleven digits of inches can pass the 64 bits of ticks: such a number, far beyond any
    // coordinate, stays beyond them instead of wrapping round into range.
    const Int128 ticks = static_cast<Int128>(n.mantissa) * kTicksPerInch;
    const Int128 whole = ticks / kPow10[n.decimals];
    if (whole > kMaxCoordTicks) return kMaxCoordTicks + 1;
    if (whole < -kMaxCoordTicks) return -kMaxCoordTicks - 1;
    return DivRound(ticks, kPow10[n.decimals]);
}

inline std::int64_t Ticks(const GcodeNumber& n, bool inches) {
    if (!inches) [[likely]]
        return n.mantissa * kTicksPerDigit[n.decimals];
    return InchTicks(n);
}

// Beyond ±kMaxCoordTicks, in one comparison.
inline bool OutOfRange(std::int64_t ticks) {
    return static_cast<std::uint64_t>(ticks) + kMaxCoordTicks >
           2 * static_cast<std::uint64_t>(kMaxCoordTicks);
}

// std::llround without the call: below 2^52 the part after the point is exact.
inline std::int64_t RoundHalfAway(double x) {
    if (!(std::fabs(x) < 0x1p52)) [[unlikely]]
        return std::llround(x);
    const auto t = static_cast<std::int64_t>(x);  // towards zero
    const double f = x - static_cast<double>(t);
    return t + (f >= 0.5) - (f <= -0.5);
}

double Mm(std::int64_t ticks) { return static_cast<double>(ticks) / kTicksPerMm; }

// Ticks rounded to units: exactly where the units per mm are whole (`unitsInt`, else 0).
inline std::int64_t UnitsOf(std::int64_t ticks, std::int64_t unitsInt, double unitsPerMm) {
    // |ticks| <= 1e12 and whole units per mm <= 1e4: the product fits in 64 bits.
    if (unitsInt) return DivRound64(ticks * unitsInt, kTicksPerMm);
    return RoundHalfAway(Mm(ticks) * unitsPerMm);
}

// A word as written: "G54.1", "M-3".
std::string CodeText(char letter, const GcodeNumber& n) {
    char buf[320];
    const std::int64_t m = std::llabs(n.mantissa), p = kPow10[n.decimals];
    if (n.decimals == 0)
        std::snprintf(buf, sizeof buf, "%c%s%lld", letter, n.mantissa < 0 ? "-" : "",
                      static_cast<long long>(m));
    else
        std::snprintf(buf, sizeof buf, "%c%s%lld.%0*lld", letter, n.mantissa < 0 ? "-" : "",
                      static_cast<long long>(m / p), static_cast<int>(n.decimals),
                      static_cast<long long>(m % p));
    return buf;
}

// "000" … "999", each in four bytes: three digits at a time.
constexpr std::array<char, 4000> kThreeDigits = [] {
    std::array<char, 4000> t{};
    for (int i = 0; i < 1000; ++i) {
        t[static_cast<std::size_t>(4 * i)] = static_cast<char>('0' + i / 100);
        t[static_cast<std::size_t>(4 * i + 1)] = static_cast<char>('0' + i / 10 % 10);
        t[static_cast<std::size_t>(4 * i + 2)] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

// Six digits of v < 1,000,000 at p, in two stores of four bytes: the byte after them is
// written too, for the caller to write over.
inline void PutSixDigits(char* p, std::uint32_t v) {
    std::memcpy(p, &kThreeDigits[4 * (v / 1000)], 4);
    std::memcpy(p + 3, &kThreeDigits[4 * (v % 1000)], 4);
}

// The record of a move of increments `d` (each at most kMaxAxisMove units) at `feed`, written
// at `buf` (48 bytes of room); gives its length. The feed word is written when it differs from
// `last`, which it then becomes.
inline std::size_t PutMoveRecord(char* buf, std::int64_t dx, std::int64_t dy, std::int64_t dz, GcodeFeedWord feed,
                                 GcodeFeedWord& last) {
    const std::int64_t d[3] = {dx, dy, dz};
    // Every field is written and kept or written over by the next: no branch on what moves.
    if constexpr (std::endian::native == std::endian::little) {
        // Each field formed in a word (letter, sign, six digits) and stored at once; the line's
        // end with or without its feed word likewise.
        // The letter and the sign of each axis, by the sign bit of its increment.
        static constexpr std::uint16_t kHead[3][2] = {{'X' | '+' << 8, 'X' | '-' << 8},
                                                      {'Y' | '+' << 8, 'Y' | '-' << 8},
                                                      {'Z' | '+' << 8, 'Z' | '-' << 8}};
        std::memcpy(buf, "G01", 4);
        std::size_t n = 3;
        for (int a = 0; a < 3; ++a) {
            const auto v = static_cast<std::uint32_t>(d[a] < 0 ? -d[a] : d[a]);
            std::uint32_t high, low;
            std::memcpy(&high, &kThreeDigits[4 * (v / 1000)], 4);
            std::memcpy(&low, &kThreeDigits[4 * (v % 1000)], 4);
            const std::uint64_t field = kHead[a][static_cast<std::uint64_t>(d[a]) >> 63] |
                                        std::uint64_t{high} << 16 | std::uint64_t{low} << 40;
            std::memcpy(buf + n, &field, 8);
            n += d[a] != 0 ? 8 : 0;
        }
        constexpr std::uint64_t kCrLf = '\r' | '\n' << 8;
        const bool withFeed = feed != last;
        const std::uint64_t end = withFeed ? 'F' | std::uint64_t{feed} << 8 | kCrLf << 40 : kCrLf;
        std::memcpy(buf + n, &end, 8);
        last = feed;
        return n + (withFeed ? 7 : 2);
    } else {
        std::memcpy(buf, "G01", 3);
        std::size_t n = 3;
        for (int a = 0; a < 3; ++a) {
            const auto v = static_cast<std::uint32_t>(d[a] < 0 ? -d[a] : d[a]);
            buf[n] = "XYZ"[a];
            buf[n + 1] = static_cast<char>('+' + ((d[a] < 0) << 1));  // '+' or '-'
            PutSixDigits(buf + n + 2, v);
            n += d[a] != 0 ? 8 : 0;
        }
        buf[n] = 'F';
        std::memcpy(buf + n + 1, &feed, 4);
        n += feed != last ? 5 : 0;
        last = feed;
        buf[n] = '\r';
        buf[n + 1] = '\n';
        return n + 2;
    }
}

// The feed words of feed values 1-99999. A word holds the value's two leading digits: values
// that share them share a slot, and each slot's word is encoded once for all conversions.
class FeedWords {
public:
    static constexpr std::size_t kSlots = 370;
    // v below 100, then 90 + v / 10, 180 + v / 100 and 270 + v / 1000 for v of three, four and
    // five digits: without a branch on the value, which moves from one to another often.
    static constexpr std::uint32_t Slot(std::uint32_t v) {
        const unsigned e = (v >= 100) + (v >= 1000) + (v >= 10000);
        return 90 * e + static_cast<std::uint32_t>((v * kDivMul[e]) >> kDivShift[e]);
    }
    GcodeFeedWord For(std::uint32_t v) const { return words_[Slot(v)]; }
    const GcodeFeedWord* Words() const { return words_.data(); }

    // v / 10^e as a product and a shift, exact for every value below 2^32.
    static constexpr std::uint64_t kDivMul[] = {1, 3435973837, 1374389535, 274877907};
    static constexpr unsigned kDivShift[] = {0, 35, 37, 38};

private:
    static const std::array<GcodeFeedWord, kSlots>& Table() {
        static const std::array<GcodeFeedWord, kSlots> table = [] {
            std::array<GcodeFeedWord, kSlots> t{};
            for (std::uint32_t s = 1; s < kSlots; ++s) {
                // A value of the slot: the slot's two leading digits, then zeros.
                const std::uint32_t v = s < 100   ? s
                                        : s < 190 ? (s - 90) * 10
                                        : s < 280 ? (s - 180) * 100
                                                  : (s - 270) * 1000;
                std::memcpy(&t[s], EncodeFeedWord(v).view().data(), sizeof t[s]);
            }
            return t;
        }();
        return table;
    }
    const std::array<GcodeFeedWord, kSlots>& words_ = Table();
};
static_assert(FeedWords::Slot(1) == 1 && FeedWords::Slot(99) == 99 && FeedWords::Slot(100) == 100 &&
              FeedWords::Slot(109) == 100 && FeedWords::Slot(999) == 189 && FeedWords::Slot(1000) == 190 &&
              FeedWords::Slot(9999) == 279 && FeedWords::Slot(10000) == 280 && FeedWords::Slot(99999) == 369);

// Rounding a run's mantissas m to units as DivRound64(m x ticks x units, kTicksPerMm) rounds
// them, in 32-bit products: |m| x times + half, then divided by `by` as a product and a shift
// (`multiplier`, `shift`), exact for every |m| below 10^digits. `exact` is false where that
// does not hold (the run is then rounded one mantissa at a time).
struct RunRounding {
    bool exact = false;
    std::uint64_t times = 0, half = 0, multiplier = 0;
    unsigned shift = 0;
    std::int64_t ticksTimesUnits = 0;  // what it was worked out for
    unsigned digits = 0;

    RunRounding() = default;
    RunRounding(std::int64_t ticksTimesUnits, unsigned digits) : ticksTimesUnits(ticksTimesUnits), digits(digits) {
        const std::int64_t g = std::gcd(ticksTimesUnits, kTicksPerMm);
        const auto by = static_cast<std::uint64_t>(kTicksPerMm / g);
        times = static_cast<std::uint64_t>(ticksTimesUnits / g);
        half = by / 2;
        if (digits > 8 || times >= (std::uint64_t{1} << 32)) return;
        const std::uint64_t largest = static_cast<std::uint64_t>(kPow10[digits]) * times + half;
        if (largest >= (std::uint64_t{1} << 32)) return;
        // The largest shift whose multiplier (2^shift / by, rounded up) fits in 32 bits: its
        // excess over 2^shift / by then moves no quotient below 2^32 off its floor.
        for (unsigned k = 0; k < 64; ++k) {
            const Int128 power = Int128{1} << k;
            const Int128 m = (power + by - 1) / by;
            if (m >= (Int128{1} << 32)) break;
            if (static_cast<Int128>(largest) * (m * by - power) < power) {
                multiplier = static_cast<std::uint64_t>(m);
                shift = k;
                exact = true;
            }
        }
    }
};

#if defined(VEKTRUM_GCODE_AVX2)
// Four moves (or lines) at a time, one to each 64-bit lane, where the processor has AVX2: each
// step does what its one-at-a-time counterpart does, with the same results. Compiled for
// AVX2 whatever the build's target (only AVX2: no fused multiply-add, which would change
// results), and called only where the processor has it.
#define VEKTRUM_AVX2 __attribute__((target("avx2"))) inline
#define VEKTRUM_AVX2_STEP __attribute__((target("avx2"), always_inline)) inline

// Whole numbers of less than 51 bits to doubles exactly: added into the mantissa of
// 1.5 x 2^52, which is then taken away.
VEKTRUM_AVX2_STEP __m256d ToDoubles(__m256i x) {
    const __m256i magic = _mm256_set1_epi64x(0x4338000000000000);
    return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_add_epi64(x, magic)), _mm256_castsi256_pd(magic));
}

// Each lane's predecessor: the lane before it, and `before`'s for the first.
VEKTRUM_AVX2_STEP __m256i Previous(__m256i v, __m256i before) {
    return _mm256_blend_epi32(_mm256_permute4x64_epi64(v, _MM_SHUFFLE(2, 1, 0, 3)), before, 0x03);
}
VEKTRUM_AVX2_STEP __m256i LastLane(__m256i v) { return _mm256_permute4x64_epi64(v, _MM_SHUFFLE(3, 3, 3, 3)); }

// Units as RunRounding rounds them (r.exact): |m| x times + half, divided as a product and a
// shift, the sign put back.
VEKTRUM_AVX2_STEP __m256i Round(__m256i m, const RunRounding& r) {
    const __m256i negative = _mm256_cmpgt_epi64(_mm256_setzero_si256(), m);
    const __m256i size = _mm256_sub_epi64(_mm256_xor_si256(m, negative), negative);
    const __m256i scaled =
        _mm256_add_epi64(_mm256_mul_epu32(size, _mm256_set1_epi64x(static_cast<long long>(r.times))),
                         _mm256_set1_epi64x(static_cast<long long>(r.half)));
    const __m256i q =
        _mm256_srl_epi64(_mm256_mul_epu32(scaled, _mm256_set1_epi64x(static_cast<long long>(r.multiplier))),
                         _mm_cvtsi32_si128(static_cast<int>(r.shift)));
    return _mm256_sub_epi64(_mm256_xor_si256(q, negative), negative);
}

// The feed words of four moves of increments d (`largest` the largest of each) at `feed`
// mm/min: FeedValue's operations in its order, rounded down as FeedValueOf does and looked up
// as FeedWords::For does, one to each 32-bit lane. False (nothing written) where a value is
// above the largest a word holds: FeedValueOf warns of it.
VEKTRUM_AVX2_STEP bool FeedWords4(const __m256i (&d)[3], __m256i largest, __m256d feed, double unitsPerMm,
                                  const GcodeFeedWord* table, __m128i& words) {
    const __m256d x = ToDoubles(d[0]), y = ToDoubles(d[1]), z = ToDoubles(d[2]);
    const __m256d l2 = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y)), _mm256_mul_pd(z, z));
    const __m256d ratio = _mm256_div_pd(ToDoubles(largest), _mm256_sqrt_pd(l2));
    const __m256d value =
        _mm256_div_pd(_mm256_mul_pd(_mm256_mul_pd(feed, ratio), _mm256_set1_pd(unitsPerMm)), _mm256_set1_pd(10));
    if (_mm256_movemask_pd(_mm256_cmp_pd(value, _mm256_set1_pd(kMaxFeedValue + 1.0), _CMP_GE_OQ)) != 0)
        return false;
    // Rounded down, at least 1; then FeedWords::Slot's product and shift by the count of digits
    // after the first two, picked by lane (the high half of each 64-bit lane picks entry 0:
    // no shift).
    const __m128i v = _mm_max_epi32(_mm256_cvttpd_epi32(value), _mm_set1_epi32(1));
    const __m128i e = _mm_sub_epi32(
        _mm_setzero_si128(),
        _mm_add_epi32(_mm_add_epi32(_mm_cmpgt_epi32(v, _mm_set1_epi32(99)), _mm_cmpgt_epi32(v, _mm_set1_epi32(999))),
                      _mm_cmpgt_epi32(v, _mm_set1_epi32(9999))));
    const __m256i divMul = _mm256_setr_epi32(
        static_cast<int>(FeedWords::kDivMul[0]), static_cast<int>(FeedWords::kDivMul[1]),
        static_cast<int>(FeedWords::kDivMul[2]), static_cast<int>(FeedWords::kDivMul[3]), 0, 0, 0, 0);
    const __m256i divShift = _mm256_setr_epi32(
        static_cast<int>(FeedWords::kDivShift[0]), static_cast<int>(FeedWords::kDivShift[1]),
        static_cast<int>(FeedWords::kDivShift[2]), static_cast<int>(FeedWords::kDivShift[3]), 0, 0, 0, 0);
    const __m256i e64 = _mm256_cvtepu32_epi64(e);
    const __m256i leading =
        _mm256_srlv_epi64(_mm256_mul_epu32(_mm256_cvtepu32_epi64(v), _mm256_permutevar8x32_epi32(divMul, e64)),
                          _mm256_permutevar8x32_epi32(divShift, e64));
    const __m256i slot = _mm256_add_epi64(leading, _mm256_mul_epu32(e64, _mm256_set1_epi64x(90)));
    words = _mm256_i64gather_epi32(reinterpret_cast<const int*>(table), slot, 4);
    return true;
}

// The records of four moves of increments d (each at most kMaxAxisMove) with feed words
// `words`, one to each lane, written at `p` as PutMoveRecord writes them: each field formed in
// its lane, its digits worked out with multiplications, then stored where the record's
// earlier fields end. `last` is the feed word before them (in every lane), and becomes the
// last of theirs. Gives the byte after them.
VEKTRUM_AVX2_STEP char* Records4(char* p, const __m256i (&d)[3], __m256i words, __m256i& last) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i field[4], at[4];  // by field (X, Y, Z, end): a move in each lane
    __m256i place = _mm256_set1_epi64x(3);  // after "G01"
    bool moves[3];  // whether any of the four moves along the axis
    for (int a = 0; a < 3; ++a) {
        at[a] = place;
        // An axis none of the four moves along writes nothing: its field is left out.
        field[a] = zero;
        moves[a] = !_mm256_testz_si256(d[a], d[a]);
        if (!moves[a]) continue;
        const __m256i negative = _mm256_cmpgt_epi64(zero, d[a]);
        const __m256i size = _mm256_sub_epi64(_mm256_xor_si256(d[a], negative), negative);
        // Thousands in the low 32 bits, the rest in the high: then each group's three digits,
        // a = t / 100, b = t / 10 % 10, c = t % 10, as products and shifts.
        const __m256i high = _mm256_srli_epi64(_mm256_mul_epu32(size, _mm256_set1_epi64x(274877907)), 38);
        const __m256i low = _mm256_sub_epi64(size, _mm256_mul_epu32(high, _mm256_set1_epi64x(1000)));
        const __m256i t = _mm256_or_si256(high, _mm256_slli_epi64(low, 32));
        // Every product below 2^16: in 16-bit lanes, whose upper halves of each 32 bits stay 0.
        const __m256i ha = _mm256_srli_epi16(_mm256_mullo_epi16(t, _mm256_set1_epi16(41)), 12);
        const __m256i r = _mm256_sub_epi16(t, _mm256_mullo_epi16(ha, _mm256_set1_epi16(100)));
        const __m256i tb = _mm256_srli_epi16(_mm256_mullo_epi16(r, _mm256_set1_epi16(103)), 10);
        const __m256i tc = _mm256_sub_epi16(r, _mm256_mullo_epi16(tb, _mm256_set1_epi16(10)));
        const __m256i digits =
            _mm256_or_si256(ha, _mm256_or_si256(_mm256_slli_epi32(tb, 8), _mm256_slli_epi32(tc, 16)));
        // The thousands' digits in bytes 2-4, the rest in bytes 5-7, under the letter and sign.
        const __m256i placed = _mm256_or_si256(_mm256_srli_epi64(_mm256_slli_epi64(digits, 32), 16),
                                               _mm256_slli_epi64(_mm256_srli_epi64(digits, 32), 40));
        const __m256i head = _mm256_blendv_epi8(_mm256_set1_epi64x("XYZ"[a] | '+' << 8),
                                                _mm256_set1_epi64x("XYZ"[a] | '-' << 8), negative);
        field[a] = _mm256_or_si256(head, _mm256_add_epi64(placed, _mm256_set1_epi64x(0x3030303030300000)));
        place = _mm256_add_epi64(place, _mm256_andnot_si256(_mm256_cmpeq_epi64(d[a], zero), _mm256_set1_epi64x(8)));
    }
    // The line's end, with the feed word where it differs from the record before.
    const __m256i same = _mm256_cmpeq_epi64(words, Previous(words, last));
    const __m256i withFeed =
        _mm256_or_si256(_mm256_set1_epi64x('F' | std::int64_t{'\r' | '\n' << 8} << 40), _mm256_slli_epi64(words, 8));
    field[3] = _mm256_blendv_epi8(withFeed, _mm256_set1_epi64x('\r' | '\n' << 8), same);
    at[3] = place;
    const __m256i length = _mm256_add_epi64(place, _mm256_blendv_epi8(_mm256_set1_epi64x(7), _mm256_set1_epi64x(2), same));
    last = LastLane(words);
    // Each record from its lane of every field, taken out of the registers: a round trip
    // through memory would have its loads wait behind the records' stores.
    for (int half = 0; half < 2; ++half) {
        __m128i f[4], o[4];
        for (int k = 0; k < 4; ++k) {
            f[k] = half ? _mm256_extracti128_si256(field[k], 1) : _mm256_castsi256_si128(field[k]);
            o[k] = half ? _mm256_extracti128_si256(at[k], 1) : _mm256_castsi256_si128(at[k]);
        }
        const __m128i n = half ? _mm256_extracti128_si256(length, 1) : _mm256_castsi256_si128(length);
        // Each field where the ones before it end (X always right after "G01"); a field of
        // a move that stays on its axis is written over by the next.
        std::memcpy(p, "G01", 4);
        for (int k = 0; k < 4; ++k) {
            if (k < 3 && !moves[k]) continue;
            const long long value = _mm_cvtsi128_si64(f[k]);
            std::memcpy(p + (k == 0 ? 3 : _mm_cvtsi128_si64(o[k])), &value, 8);
        }
        p += _mm_cvtsi128_si64(n);
        std::memcpy(p, "G01", 4);
        for (int k = 0; k < 4; ++k) {
            if (k < 3 && !moves[k]) continue;
            const long long value = _mm_extract_epi64(f[k], 1);
            std::memcpy(p + (k == 0 ? 3 : _mm_extract_epi64(o[k], 1)), &value, 8);
        }
        p += _mm_extract_epi64(n, 1);
    }
    return p;
}

// Four moves of a batch from move i on: increments by axis, and the largest of each.
template <std::size_t kMoves>
VEKTRUM_AVX2_STEP void LoadMoves(const std::int64_t (&d)[3][kMoves], const std::int64_t* m, std::size_t i,
                                 __m256i (&v)[3], __m256i& largest) {
    for (int a = 0; a < 3; ++a) v[a] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d[a] + i));
    largest = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + i));
}

// The feed words of a batch's moves [0, n) four at a time; stops before the first four with a
// value above the largest a word holds, or when fewer than four are left; gives how many it did.
template <std::size_t kMoves>
VEKTRUM_AVX2 std::size_t FeedWordsAvx2(const std::int64_t (&d)[3][kMoves], const std::int64_t* m,
                                       const double* feed, std::size_t n, double unitsPerMm,
                                       const GcodeFeedWord* table, GcodeFeedWord* words) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m256i v[3], largest;
        __m128i w;
        LoadMoves(d, m, i, v, largest);
        if (!FeedWords4(v, largest, _mm256_loadu_pd(feed + i), unitsPerMm, table, w)) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words + i), w);
    }
    return i;
}

// The records of a batch's moves [k, n) written at `out`, four at a time; stops before the
// first four holding a move longer than a record holds, or when fewer than four are left;
// gives where it stopped and leaves `out` after the records and `last` the last feed word.
template <std::size_t kMoves>
VEKTRUM_AVX2 std::size_t PutMoveRecordsAvx2(char*& out, const std::int64_t (&d)[3][kMoves], const std::int64_t* m,
                                            const GcodeFeedWord* words, std::size_t k, std::size_t n,
                                            GcodeFeedWord& last) {
    __m256i before = _mm256_set1_epi64x(last);
    char* p = out;
    for (; k + 4 <= n; k += 4) {
        __m256i v[3], largest;
        LoadMoves(d, m, k, v, largest);
        const __m256i tooLong = _mm256_cmpgt_epi64(largest, _mm256_set1_epi64x(kMaxAxisMove));
        if (_mm256_movemask_pd(_mm256_castsi256_pd(tooLong)) != 0) break;
        const __m256i w = _mm256_cvtepu32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words + k)));
        p = Records4(p, v, w, before);
    }
    out = p;
    last = static_cast<GcodeFeedWord>(_mm_cvtsi128_si32(_mm256_castsi256_si128(before)));
    return k;
}

// The largest increment of each of moves [0, n) of increments `d` by axis, into `largest`,
// with `feed` and the lines from `line` on into `feeds` and `lines`, four at a time; gives
// how many it did and whether any move rounds to nothing.
VEKTRUM_AVX2 std::size_t LargestAvx2(const std::int64_t* const (&d)[3], std::size_t n, double feed, std::size_t line,
                                     std::int64_t* largest, double* feeds, std::size_t* lines, bool& nothing) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i number = _mm256_add_epi64(_mm256_set1_epi64x(static_cast<long long>(line)), _mm256_setr_epi64x(0, 1, 2, 3));
    __m256i none = zero;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m256i m = zero;
        for (int a = 0; a < 3; ++a) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d[a] + i));
            const __m256i negative = _mm256_cmpgt_epi64(zero, v);
            const __m256i size = _mm256_sub_epi64(_mm256_xor_si256(v, negative), negative);
            m = _mm256_blendv_epi8(m, size, _mm256_cmpgt_epi64(size, m));
        }
        none = _mm256_or_si256(none, _mm256_cmpeq_epi64(m, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(largest + i), m);
        _mm256_storeu_pd(feeds + i, _mm256_set1_pd(feed));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lines + i), number);
        number = _mm256_add_epi64(number, _mm256_set1_epi64x(4));
    }
    nothing |= _mm256_movemask_pd(_mm256_castsi256_pd(none)) != 0;
    return i;
}

// The units of mantissas [0, n) rounded as `r` says (r.exact), and their increments from
// `last` on (which becomes the last units), four at a time; gives how many it did.
VEKTRUM_AVX2 std::size_t IncrementsAvx2(const std::int64_t* mantissa, std::size_t n, const RunRounding& r,
                                        std::int64_t& last, std::int64_t* d) {
    __m256i before = _mm256_set1_epi64x(last);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256i u = Round(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(mantissa + i)), r);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_sub_epi64(u, Previous(u, before)));
        before = LastLane(u);
    }
    if (i != 0) last = _mm_cvtsi128_si64(_mm256_castsi256_si128(before));
    return i;
}
#endif

// Records written straight into the output: it takes its size a block at a time (the block's
// bytes written once as blanks, then over by the records) and is cut to what they hold at
// the end. The blocks are small, so that the records are written over blanks still in the
// first-level cache. With a room, the records go first into the room, then into the output.
class RecordBuffer {
public:
    static constexpr std::size_t kLongestRecord = 48;
    static constexpr std::size_t kBlock = 8 << 10;

    RecordBuffer(std::string& out, GcodeRecordRoom* room) : out_(out), room_(room) {
        if (room_) {
            base_ = room_->data;
            limit_ = room_->size;
        } else {
            base_ = out_.data();
            used_ = limit_ = out_.size();
        }
    }
    // Room for `records` records.
    char* Room(std::size_t records = 1) {
        const std::size_t n = records * kLongestRecord;
        if (limit_ - used_ < n) [[unlikely]]
            Grow(n);
        return base_ + used_;
    }
    void Commit(std::size_t n) { used_ += n; }
    // Where the next byte lands in the piece's records (the room's, then the output's).
    std::size_t Offset() const { return roomUsed_ + used_; }
    // The records made final: the output cut to them. Gives how many of the room's bytes hold
    // records.
    std::size_t Flush() {
        if (InRoom()) return used_;
        out_.resize(used_);
        return roomUsed_;
    }
    void Clear() {
        room_ = nullptr;
        roomUsed_ = used_ = limit_ = 0;
        out_.clear();
        base_ = out_.data();
    }

private:
    bool InRoom() const { return room_ && base_ == room_->data; }
    void Grow(std::size_t n) {
        if (InRoom()) {
            // The room is full: the rest goes into the output.
            roomUsed_ = used_;
            used_ = limit_ = out_.size();
        }
        out_.resize(out_.size() + std::max(kBlock, n), ' ');
        base_ = out_.data();
        limit_ = out_.size();
    }

    std::string& out_;
    GcodeRecordRoom* room_;
    char* base_ = nullptr;
    std::size_t used_ = 0, limit_ = 0;
    std::size_t roomUsed_ = 0;  // the room's bytes once the records have left it
};

enum Axis3 { kX, kY, kZ };

// Whether lines of the common shape take the short path (tests compare it with the full one).
std::atomic<bool> gMoveLines{true};
// Whether the short path compares lines with AVX2 where the processor has it (tests compare).
std::atomic<bool> gAvx2{true};

// What the words of one line ask for.
struct LineWords {
    int motion = -1;  // 0-3 for G0-G3 on this line
    bool dwell = false;
    int plane = 0;     // 17, 18, 19
    int units = 0;     // 20 inches, 21 millimetres
    int distance = 0;  // 90 absolute, 91 incremental
    int end = 0;       // 2 or 30 for M2 or M30: later lines are not converted
    bool programNumber = false;
    const GcodeNumber* axis[3] = {nullptr, nullptr, nullptr};
    const GcodeNumber* offset[3] = {nullptr, nullptr, nullptr};  // I, J, K
    const GcodeNumber* radius = nullptr;
    const GcodeNumber* feed = nullptr;
    const GcodeNumber* p = nullptr;
    bool pAllowed = false;  // G4 or G64 on the line

    bool HasAxis() const { return axis[0] || axis[1] || axis[2]; }
    bool HasArcWords() const { return offset[0] || offset[1] || offset[2] || radius; }
};

class Converter {
public:
    Converter(const GcodeParams& params, GcodePiece& piece)
        : params_(params), piece_(piece), s_(piece.start), out_(piece.records, piece.room) {
        const double u = params.unitsPerMm;
        if (u >= 1 && u <= kMaxUnitsPerMm && u == std::floor(u)) unitsInt_ = static_cast<std::int64_t>(u);
        for (int a = 0; a < 3; ++a) units_[a] = Units(s_.pos[a]);
    }

    void Run();

private:
    bool Lines(const char*& p, const char* stop, const char* end, bool padded);
    bool Line(const GcodeLine& line);
    template <GcodeMoveShape::Lanes kLanes>
    const char* MoveLines(const char* p, const char* stop);
    bool RunFits(int motion, double feed) const;
    const RunRounding* RoundingOf(std::size_t k, std::int64_t ticksTimesUnits);
    bool Collect(const GcodeLine& l, LineWords& w);
    bool Refuse(const std::string& what);
    void Warn(const char* word, const char* meaning) { WarnAt(lineNo_, word, meaning); }
    void WarnAt(std::size_t line, const char* word, const char* meaning);
    void WarnCode(char letter, std::int32_t tenths, const char* meaning);

    bool TicksOf(const GcodeNumber& n, std::int64_t& t) {
        t = Ticks(n, s_.inches);
        if (std::llabs(t) > kMaxCoordTicks) [[unlikely]]
            return Refuse("число вне допустимого диапазона (±100000 мм)");
        return true;
    }
    std::int64_t Units(std::int64_t ticks) const { return UnitsOf(ticks, unitsInt_, params_.unitsPerMm); }
    std::int64_t UnitsOfMm(double mm) const { return RoundHalfAway(mm * params_.unitsPerMm); }

    bool Linear(const std::int64_t (&target)[3], double feed);
    bool Arc(bool cw, const LineWords& w, const std::int64_t (&target)[3]);
    void MoveTo(const std::int64_t (&units)[3], double feed);
    void FlushMoves();
    std::uint32_t FeedValueOf(double v, std::size_t line);
    void WriteMove(const std::int64_t (&d)[3], std::int64_t m, GcodeFeedWord feedWord);
    void WriteParts(const std::int64_t (&d)[3], std::int64_t m, GcodeFeedWord feedWord);
    void WriteRecord(const std::int64_t (&d)[3], GcodeFeedWord feed);
    void Dwell(double seconds);

    const GcodeParams& params_;
    GcodePiece& piece_;
    GcodeModalState s_;
    RecordBuffer out_;
    std::int64_t unitsInt_ = 0;  // units per mm when whole: exact rounding

    std::size_t lineNo_ = 0;
    std::int64_t units_[3] = {0, 0, 0};  // the last target rounded to units
    FeedWords feedWords_;
    bool anyRecord_ = false;
    GcodeMoveShape shape_;      // of the last line the short path read in full
    unsigned shapeMisses_ = 0;  // lines read in full one after the other, each of a new shape
    std::size_t unlearnt_ = 0;  // lines still to read in full before a shape is learnt again

    // Moves waiting for their feed values, worked out together (their square roots and
    // divisions overlap) before they are written; every line the short path does not take
    // writes them first.
    static constexpr std::size_t kPendingMoves = 256;
    struct PendingMoves {
        alignas(32) std::int64_t d[3][kPendingMoves];  // increments by axis
        alignas(32) std::int64_t m[kPendingMoves];     // the largest of each move's
        alignas(32) double feed[kPendingMoves];        // mm/min along the path
        std::size_t line[kPendingMoves];
    };
    PendingMoves pending_;
    std::size_t pendingCount_ = 0;
    RunRounding roundings_[GcodeMoveShape::kMaxNumbers];  // by the shape's numbers
    // The mantissas of a run of lines of the shape learnt, by the shape's numbers.
    std::int64_t run_[GcodeMoveShape::kMaxNumbers][kPendingMoves];

    std::unordered_map<std::string, std::size_t> warned_;
    std::vector<std::size_t> warnedLine_;
    bool moveLines_ = gMoveLines.load(std::memory_order_relaxed);
    bool wide_ = formats::detail::WideCompares();
    bool avx2_ = wide_ && gAvx2.load(std::memory_order_relaxed) && GcodeMoveShape::HasAvx2();
};

bool Converter::Refuse(const std::string& what) {
    piece_.refused = true;
    piece_.refusedLine = lineNo_;
    piece_.refusal = what;
    pendingCount_ = 0;
    out_.Clear();
    return false;
}

void Converter::WarnAt(std::size_t line, const char* word, const char* meaning) {
    const auto [it, added] = warned_.try_emplace(word, piece_.warnings.size());
    if (added) {
        piece_.warnings.push_back({word, meaning, line, 1});
        warnedLine_.push_back(line);
    } else if (warnedLine_[it->second] != line) {
        warnedLine_[it->second] = line;
        ++piece_.warnings[it->second].lines;
    }
}

void Converter::WarnCode(char letter, std::int32_t tenths, const char* meaning) {
    char word[24];
    if (tenths % 10)
        std::snprintf(word, sizeof word, "%c%d.%d", letter, tenths / 10, tenths % 10);
    else
        std::snprintf(word, sizeof word, "%c%d", letter, tenths / 10);
    Warn(word, meaning);
}

// Sorts the words of a line; refuses what cannot be converted and notes what is skipped.
bool Converter::Collect(const GcodeLine& l, LineWords& w) {
    for (std::size_t k = 0; k < l.count; ++k) {
        const GcodeWord& word = l.words[k];
        const GcodeNumber& n = word.value;
        auto once = [&](const GcodeNumber*& slot) __attribute__((always_inline)) {
            if (slot) [[unlikely]]
                return Refuse(std::string("слово ") + word.letter + " повторено в строке");
            slot = &n;
            return true;
        };
        switch (word.letter) {
            case 'G': {
                const std::int32_t c = n.CodeTenths();
                switch (c) {
                    case 0:
                    case 10:
                    case 20:
                    case 30:
                        if (w.motion >= 0) return Refuse("два кода перемещения в одной строке");
                        w.motion = c / 10;
                        break;
                    case 40:
                        w.dwell = true;
                        w.pAllowed = true;
                        break;
                    case 170:
                    case 180:
                    case 190:
                        w.plane = c / 10;
                        break;
                    case 200:
                    case 210:
                        w.units = c / 10;
                        break;
                    case 900:
                    case 910:
                        w.distance = c / 10;
                        break;
                    case 410:
                    case 420:
                        return Refuse("коррекция на радиус инструмента (G41/G42) не поддерживается");
                    case 280:
                    case 300:
                        return Refuse("выход в референтную точку (G28/G30) не поддерживается");
                    case 930:
                        return Refuse("подача в обратном времени (G93) не поддерживается");
                    case 730:
                    case 740:
                    case 760:
                    case 810:
                    case 820:
                    case 830:
                    case 840:
                    case 850:
                    case 860:
                    case 870:
                    case 880:
                    case 890:
                        return Refuse("постоянные циклы (G73-G89) не поддерживаются");
                    case 540:
                    case 550:
                    case 560:
                    case 570:
                    case 580:
                    case 590:
                        WarnCode('G', c, "система координат детали, пропущено");
                        break;
                    case 430:
                        WarnCode('G', c, "коррекция на длину инструмента, пропущено");
                        break;
                    case 490:
                        WarnCode('G', c, "отмена коррекции на длину, пропущено");
                        break;
                    case 400:
                        WarnCode('G', c, "отмена коррекции на радиус, пропущено");
                        break;
                    case 800:
                        WarnCode('G', c, "отмена постоянного цикла, пропущено");
                        break;
                    case 940:
                        WarnCode('G', c, "подача в минуту, принято");
                        break;
                    case 610:
                        WarnCode('G', c, "точный останов, пропущено");
                        break;
                    case 640:
                        w.pAllowed = true;
                        WarnCode('G', c, "непрерывная обработка, пропущено");
                        break;
                    case 980:
                    case 990:
                        WarnCode('G', c, "уровень отвода цикла, пропущено");
                        break;
                    default:
                        return Refuse("код " + CodeText('G', n) + " не поддерживается");
                }
                break;
            }
            case 'M': {
                const std::int32_t c = n.CodeTenths();
                switch (c) {
                    case 0:
                    case 10:
                        WarnCode('M', c, "останов программы, пропущено");
                        break;
                    case 20:
                    case 300:
                        w.end = c / 10;
                        break;
                    case 30:
                    case 40:
                        WarnCode('M', c, "включение шпинделя, пропущено");
                        break;
                    case 50:
                        WarnCode('M', c, "останов шпинделя, пропущено");
                        break;
                    case 60:
                        WarnCode('M', c, "смена инструмента, пропущено");
                        break;
                    case 70:
                    case 80:
                        WarnCode('M', c, "включение охлаждения, пропущено");
                        break;
                    case 90:
                        WarnCode('M', c, "выключение охлаждения, пропущено");
                        break;
                    case 980:
                    case 990:
                        return Refuse("подпрограммы (M98/M99) не поддерживаются");
                    default:
                        if (c < 0) return Refuse("код " + CodeText('M', n) + " не поддерживается");
                        WarnCode('M', c, "вспомогательная функция, пропущено");
                }
                break;
            }
            case 'X':
                if (!once(w.axis[kX])) return false;
                break;
            case 'Y':
                if (!once(w.axis[kY])) return false;
                break;
            case 'Z':
                if (!once(w.axis[kZ])) return false;
                break;
            case 'I':
                if (!once(w.offset[kX])) return false;
                break;
            case 'J':
                if (!once(w.offset[kY])) return false;
                break;
            case 'K':
                if (!once(w.offset[kZ])) return false;
                break;
            case 'R':
                if (!once(w.radius)) return false;
                break;
            case 'F':
                if (!once(w.feed)) return false;
                break;
            case 'P':
                if (!once(w.p)) return false;
                break;
            case 'S':
                Warn("S", "обороты шпинделя, пропущено");
                break;
            case 'T':
                Warn("T", "номер инструмента, пропущено");
                break;
            case 'H':
                Warn("H", "номер коррекции на длину, пропущено");
                break;
            case 'D':
                Warn("D", "номер коррекции на радиус, пропущено");
                break;
            case 'O':
                w.programNumber = true;
                break;
            case 'A':
            case 'B':
            case 'C':
                return Refuse(std::string("поворотная ось ") + word.letter + " не поддерживается");
            default:
                return Refuse(std::string("слово ") + word.letter + " не поддерживается");
        }
    }
    return true;
}

void Converter::Run() {
    const std::string_view text = piece_.text;
    const char* const end = text.data() + text.size();
    // Lines are read in place while the short path may read far enough ahead of them; the last
    // few from a copy followed by NULs, so that either reader may read on past their end.
    const std::size_t inPlace = text.size() > kGcodeMoveLineReach ? text.size() - kGcodeMoveLineReach : 0;
    const char* p = text.data();
    if (Lines(p, text.data() + inPlace, end, false) && p < end) {
        std::string tail(p, end);
        const std::size_t n = tail.size();
        tail.append(kGcodeMoveLineReach, '\0');
        const char* q = tail.data();
        Lines(q, tail.data() + n, tail.data() + n, true);
    }
    FlushMoves();
    piece_.roomUsed = out_.Flush();
    piece_.lines = lineNo_;
    piece_.state = s_;
}

// Converts the lines that start before `stop` and end by `end`, from `p` on, and leaves `p` at
// the first line not converted. With `padded` the bytes after `end` are readable NULs;
// without, a last line that has no line feed before `end` is left for a padded copy. Gives
// false once the conversion is refused.
bool Converter::Lines(const char*& p, const char* stop, const char* end, bool padded) {
    GcodeLine line;
    while (p < stop) {
        if (moveLines_ && !s_.end) {
            using enum GcodeMoveShape::Lanes;
            p = !wide_  ? MoveLines<Plain>(p, stop)
                : avx2_ ? MoveLines<Avx2>(p, stop)
                        : MoveLines<Sse2>(p, stop);
            if (p >= stop) break;
        }
        ++lineNo_;
        FlushMoves();
        const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (!nl && !padded) {
            --lineNo_;
            return true;
        }
        const char* const lf = nl ? static_cast<const char*>(nl) : end;
        const std::string_view l(p, static_cast<std::size_t>(lf - p));
        p = lf + 1;
        std::size_t at = 0;
        const GcodeSyntax syntax = ReadGcodeLine(l, line, at);
        if (s_.end) {
            if (syntax != GcodeSyntax::Ok || line.kind == GcodeLineKind::Words ||
                line.kind == GcodeLineKind::BlockDelete)
                Warn(s_.end == 2 ? "M2" : "M30", "конец программы, следующие строки пропущены");
            continue;
        }
        if (syntax != GcodeSyntax::Ok) return Refuse(GcodeSyntaxText(syntax, l, at));
        if (line.kind == GcodeLineKind::Words && !Line(line)) return false;
    }
    return true;
}

// Whether runs of lines of the shape learnt can be converted together, the modal motion and
// feed being `motion` and `feed`: lines that set no feed, in absolute coordinates and with whole
// units per millimetre, whose numbers are short enough to be in range whatever their digits,
// and whose moves the short path converts. Every line of such a run is then converted alike.
bool Converter::RunFits(int motion, double feed) const {
    if (!shape_.Learnt() || shape_.HasFeed() || s_.incremental || unitsInt_ == 0) return false;
    const int lineMotion = shape_.Motion() >= 0 ? shape_.Motion() : motion;
    if (shape_.Axes() != 0 && (lineMotion < 0 || lineMotion > 1 || (lineMotion == 1 && feed <= 0)))
        return false;
    // Below 100000 mm, or 1000 inches with at most six decimals (Ticks' product in 64 bits).
    for (std::size_t k = 0; k < shape_.Count(); ++k) {
        const GcodeMoveShape::Number& n = shape_.NumberAt(k);
        if (s_.inches ? n.whole > 3 || n.decimals > 6 : n.whole > 5) return false;
    }
    return true;
}

// Lines of the common shape from `p` on, each converted as Line converts its words, up to the
// first that starts at or after `stop`, has another shape, or asks for what Line refuses or for
// more than a straight move; gives where that line starts (Line converts it, having nothing
// changed by it). The state the lines change is kept in locals while they run, so that the
// moves written into the batch are never read back as state. Runs of lines of one shape are
// read first and then converted together, a step at a time over all of them.
template <GcodeMoveShape::Lanes kLanes>
const char* Converter::MoveLines(const char* p, const char* const stop) {
    constexpr bool kPlain = kLanes == GcodeMoveShape::Lanes::Plain;
    const bool inches = s_.inches, incremental = s_.incremental;
    const std::int64_t unitsInt = unitsInt_;
    const double unitsPerMm = params_.unitsPerMm, rapidFeed = params_.rapidFeed;
    std::int64_t pos[3] = {s_.pos[0], s_.pos[1], s_.pos[2]};
    std::int64_t rounded[3] = {units_[0], units_[1], units_[2]};
    int motion = s_.motion;
    double feed = s_.feed;
    bool moved = s_.moved;
    std::size_t line = lineNo_, count = pendingCount_;
    bool runs = unlearnt_ == 0 && RunFits(motion, feed);
    GcodeMoveLine l;
    while (p < stop) {
        if (runs) {
            const std::size_t n = shape_.ReadRun<kLanes>(p, stop, kPendingMoves - count, run_);
            if (n != 0) {
                shapeMisses_ = 0;
                const int lineMotion = shape_.Motion() >= 0 ? shape_.Motion() : motion;
                if (const unsigned axes = shape_.Axes(); axes != 0) {
                    // Each axis's targets rounded to units, and their increments, over the run:
                    // straight into the batch from its next slot on.
                    PendingMoves& q = pending_;
                    std::int64_t* const d[3] = {q.d[0] + count, q.d[1] + count, q.d[2] + count};
                    for (int a = 0; a < 3; ++a)
                        if (!(axes & (1u << a))) std::fill_n(d[a], n, 0);
                    for (std::size_t k = 0; k < shape_.Count(); ++k) {
                        const GcodeMoveShape::Number& number = shape_.NumberAt(k);
                        const int a = number.slot;
                        const std::int64_t ticks = inches ? kTicksPerInch / kPow10[number.decimals]
                                                          : kTicksPerDigit[number.decimals];
                        const std::int64_t ticksTimesUnits = ticks * unitsInt;
                        const std::int64_t* const mantissa = run_[k];
                        std::int64_t last = rounded[a];
                        std::size_t i = 0;
#if defined(VEKTRUM_GCODE_AVX2)
                        if constexpr (kLanes == GcodeMoveShape::Lanes::Avx2) {
                            if (n >= 4)
                                if (const RunRounding* r = RoundingOf(k, ticksTimesUnits))
                                    i = IncrementsAvx2(mantissa, n, *r, last, d[a]);
                        }
#endif
                        for (; i < n; ++i) {
                            const std::int64_t u = DivRound64(mantissa[i] * ticksTimesUnits, kTicksPerMm);
                            d[a][i] = u - last;
                            last = u;
                        }
                        rounded[a] = last;
                        pos[a] = mantissa[n - 1] * ticks;
                    }
                    const double moveFeed = lineMotion == 0 ? rapidFeed : feed;
                    bool nothing = false;  // a move that rounds to nothing
                    std::size_t from = 0;
#if defined(VEKTRUM_GCODE_AVX2)
                    if constexpr (kLanes == GcodeMoveShape::Lanes::Avx2)
                        from = LargestAvx2(d, n, moveFeed, line + 1, q.m + count, q.feed + count, q.line + count, nothing);
#endif
                    for (std::size_t i = from, j = count + from; i < n; ++i, ++j) {
                        const std::int64_t m = std::max({std::llabs(d[0][i]), std::llabs(d[1][i]), std::llabs(d[2][i])});
                        q.m[j] = m;
                        q.feed[j] = moveFeed;
                        q.line[j] = line + 1 + i;
                        nothing |= m == 0;
                    }
                    std::size_t end = count + n;
                    if (nothing) [[unlikely]] {
                        // Such moves are dropped: those after them move up.
                        end = count;
                        for (std::size_t j = count; j < count + n; ++j) {
                            if (q.m[j] == 0) continue;
                            for (int a = 0; a < 3; ++a) q.d[a][end] = q.d[a][j];
                            q.m[end] = q.m[j];
                            q.feed[end] = q.feed[j];
                            q.line[end] = q.line[j];
                            ++end;
                        }
                    }
                    count = end;
                    moved = true;
                }
                motion = lineMotion;
                line += n;
                if (count == kPendingMoves) {
                    pendingCount_ = count;
                    FlushMoves();
                    count = 0;
                }
                continue;
            }
        }
        // Most lines have the shape of the line before them (with `runs`, this one has not).
        const char* next = runs || unlearnt_ != 0 ? nullptr : shape_.Read<kPlain>(p, l);
        if (next) {
            shapeMisses_ = 0;
        } else {
            next = ReadGcodeMoveLine<kPlain>(p, l);
            if (!next) break;
            if (unlearnt_ == 0) {
                shape_.Learn(p, next, l);
                // Where shapes change from line to line (numbers written without their trailing
                // zeros), learning them costs more than it gains: lines are then read in full
                // for a while, longer each time, and only the last of them learnt.
                if (++shapeMisses_ > 2) unlearnt_ = std::size_t{1} << std::min(shapeMisses_ - 2, 6u);
            } else if (--unlearnt_ == 0) {
                shape_.Learn(p, next, l);
            }
        }
        const int lineMotion = l.motion >= 0 ? l.motion : motion;
        double lineFeed = feed;
        if (l.hasFeed) {
            if (l.feed.mantissa < 0) break;
            lineFeed = l.feed.ToDouble() * (inches ? 25.4 : 1.0);
        }
        if (l.axes != 0) {
            if (lineMotion < 0 || lineMotion > 1 || (lineMotion == 1 && lineFeed <= 0)) break;
            std::int64_t target[3] = {pos[0], pos[1], pos[2]};
            bool inRange = true;
            for (int a = 0; a < 3; ++a) {
                if (!(l.axes & (1u << a))) continue;
                const std::int64_t t = Ticks(l.axis[a], inches);
                target[a] = incremental ? pos[a] + t : t;
                inRange &= !OutOfRange(t) && !(incremental && OutOfRange(target[a]));
            }
            if (!inRange) break;
            moved = true;
            // The move's increments go straight into the batch's next slot.
            PendingMoves& q = pending_;
            std::int64_t m = 0;
            for (int a = 0; a < 3; ++a) {
                std::int64_t d = 0;
                if (l.axes & (1u << a)) {
                    pos[a] = target[a];
                    const std::int64_t u = UnitsOf(target[a], unitsInt, unitsPerMm);
                    d = u - rounded[a];
                    rounded[a] = u;
                }
                q.d[a][count] = d;
                m = std::max(m, d < 0 ? -d : d);
            }
            q.m[count] = m;
            q.feed[count] = lineMotion == 0 ? rapidFeed : lineFeed;
            q.line[count] = line + 1;
            count += m != 0;  // a move that rounds to nothing is dropped: its feed carries on
        }
        motion = lineMotion;
        feed = lineFeed;
        ++line;
        p = next;
        if (count == kPendingMoves) [[unlikely]] {
            pendingCount_ = count;
            FlushMoves();
            count = 0;
        }
        runs = unlearnt_ == 0 && RunFits(motion, feed);
    }
    for (int a = 0; a < 3; ++a) {
        s_.pos[a] = pos[a];
        units_[a] = rounded[a];
    }
    s_.motion = motion;
    s_.feed = feed;
    s_.moved = moved;
    lineNo_ = line;
    pendingCount_ = count;
    return p;
}

// The rounding of the shape's number k for runs four lines at a time, worked out again only when
// the number changes; nullptr where it would not be exact.
const RunRounding* Converter::RoundingOf(std::size_t k, std::int64_t ticksTimesUnits) {
    const GcodeMoveShape::Number& number = shape_.NumberAt(k);
    if (!number.oneWord) return nullptr;
    RunRounding& r = roundings_[k];
    const unsigned digits = number.whole + number.decimals;
    if (r.ticksTimesUnits != ticksTimesUnits || r.digits != digits) r = RunRounding(ticksTimesUnits, digits);
    return r.exact ? &r : nullptr;
}

bool Converter::Line(const GcodeLine& line) {
    LineWords w;
    if (!Collect(line, w)) return false;
    if (w.programNumber) {
        if (s_.moved) return Refuse("подпрограммы (O…) не поддерживаются");
        Warn("O", "номер программы, пропущено");
    }
    if (w.units) s_.inches = w.units == 20;
    if (w.distance) s_.incremental = w.distance == 91;
    if (w.plane) s_.plane = w.plane;
    if (w.feed) {
        if (w.feed->mantissa < 0) return Refuse("отрицательная подача");
        s_.feed = w.feed->ToDouble() * (s_.inches ? 25.4 : 1.0);
    }
    if (w.p && !w.pAllowed) return Refuse("слово P без G4");
    if (w.dwell) {
        if (w.HasAxis() || w.HasArcWords()) return Refuse("перемещение в кадре паузы G4");
        if (!w.p) return Refuse("пауза G4 без слова P (секунды)");
        if (w.p->mantissa < 0) return Refuse("отрицательная пауза");
        if (w.p->ToDouble() > kMaxDwellSeconds) return Refuse("пауза длиннее 100000 секунд");
        Dwell(w.p->ToDouble());
    }
    if (w.motion >= 0) s_.motion = w.motion;
    if (w.HasAxis() || (w.HasArcWords() && !w.dwell)) {
        if (s_.motion < 0) return Refuse("перемещение без кода G0, G1, G2 или G3");
        if (w.HasArcWords() && s_.motion < 2) return Refuse("слова I, J, K или R вне дуги (G2/G3)");
        std::int64_t target[3];
        for (int a = 0; a < 3; ++a) {
            target[a] = s_.pos[a];
            if (!w.axis[a]) continue;
            std::int64_t t;
            if (!TicksOf(*w.axis[a], t)) return false;
            target[a] = s_.incremental ? s_.pos[a] + t : t;
            if (std::llabs(target[a]) > kMaxCoordTicks)
                return Refuse("координата вне допустимого диапазона (±100000 мм)");
        }
        if (s_.motion > 0 && s_.feed <= 0) return Refuse("перемещение до первой подачи (слово F)");
        s_.moved = true;
        if (s_.motion < 2) {
            if (!Linear(target, s_.motion == 0 ? params_.rapidFeed : s_.feed)) return false;
        } else if (!Arc(s_.motion == 2, w, target)) {
            return false;
        }
    }
    if (w.end) s_.end = w.end;
    return true;
}

void Converter::Dwell(double seconds) {
    FlushMoves();  // the moves before it first
    if (piece_.stateOnly) return;
    auto hundredths = static_cast<std::int64_t>(std::llround(seconds * 100));
    while (hundredths > 0) {
        const std::int64_t part = std::min<std::int64_t>(hundredths, kMaxAxisMove);
        char* p = out_.Room();
        std::memcpy(p, "G04X+", 5);
        PutSixDigits(p + 5, static_cast<std::uint32_t>(part));
        p[11] = '\r';
        p[12] = '\n';
        out_.Commit(13);
        hundredths -= part;
    }
}

inline void Converter::WriteRecord(const std::int64_t (&d)[3], GcodeFeedWord feed) {
    char* const buf = out_.Room();
    if (!anyRecord_) [[unlikely]] {
        // The first move record of the piece always has its feed word: "F" and the word are
        // the 5 bytes before its CR LF.
        piece_.lastFeed = ~feed;
        const std::size_t n = PutMoveRecord(buf, d[0], d[1], d[2], feed, piece_.lastFeed);
        piece_.firstFeedAt = out_.Offset() + n - 7;
        piece_.firstFeed = feed;
        anyRecord_ = true;
        out_.Commit(n);
        return;
    }
    out_.Commit(PutMoveRecord(buf, d[0], d[1], d[2], feed, piece_.lastFeed));
}

// The feed value of a move of increments `d` (m the largest) at `feed` mm/min along the path,
// before it is rounded: the import runs the leading axis at 10 x the feed value in units per
// minute.
inline double FeedValue(const std::int64_t (&d)[3], std::int64_t m, double feed, double unitsPerMm) {
    double l2 = 0;
    for (int a = 0; a < 3; ++a) l2 += static_cast<double>(d[a]) * static_cast<double>(d[a]);
    return feed * (static_cast<double>(m) / std::sqrt(l2)) * unitsPerMm / 10;
}

// A straight move from the last rounded target to `units` at `feed` mm/min along the path,
// into the batch like the moves of the short path.
void Converter::MoveTo(const std::int64_t (&units)[3], double feed) {
    PendingMoves& q = pending_;
    const std::size_t k = pendingCount_;
    std::int64_t m = 0;
    for (int a = 0; a < 3; ++a) {
        q.d[a][k] = units[a] - units_[a];
        m = std::max<std::int64_t>(m, std::llabs(q.d[a][k]));
        units_[a] = units[a];
    }
    q.m[k] = m;
    q.feed[k] = feed;
    q.line[k] = lineNo_;
    pendingCount_ += m != 0;  // a move that rounds to nothing is dropped: its feed carries on
    if (pendingCount_ == kPendingMoves) FlushMoves();
}

void Converter::FlushMoves() {
    const std::size_t n = pendingCount_;
    if (n == 0) return;
    pendingCount_ = 0;
    if (piece_.stateOnly) return;
    const PendingMoves& q = pending_;
    // The moves' feed words apart from the writing: each word's long chain of steps from its
    // value then never holds up the next record. Four moves at a time where the processor has
    // AVX2 (a group with a value above the largest a word holds is left to the steps below).
    GcodeFeedWord words[kPendingMoves];
    std::size_t i = 0;
#if defined(VEKTRUM_GCODE_AVX2)
    if (avx2_) i = FeedWordsAvx2(q.d, q.m, q.feed, n, params_.unitsPerMm, feedWords_.Words(), words);
#endif
    double v[kPendingMoves];
#if defined(__SSE2__)
    // Two moves at a time: the same operations in the same order on two lanes, which share the
    // divider's time.
    if (wide_) {
        const __m128d units = _mm_set1_pd(params_.unitsPerMm), ten = _mm_set1_pd(10);
        for (; i + 2 <= n; i += 2) {
            auto lanes = [&](const std::int64_t* a) {
                return _mm_set_pd(static_cast<double>(a[i + 1]), static_cast<double>(a[i]));
            };
            const __m128d x = lanes(q.d[0]), y = lanes(q.d[1]), z = lanes(q.d[2]);
            const __m128d l2 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), _mm_mul_pd(z, z));
            const __m128d ratio = _mm_div_pd(lanes(q.m), _mm_sqrt_pd(l2));
            const __m128d value = _mm_div_pd(_mm_mul_pd(_mm_mul_pd(_mm_loadu_pd(q.feed + i), ratio), units), ten);
            _mm_storeu_pd(v + i, value);
            words[i] = feedWords_.For(FeedValueOf(v[i], q.line[i]));
            words[i + 1] = feedWords_.For(FeedValueOf(v[i + 1], q.line[i + 1]));
        }
    }
#endif
    for (; i < n; ++i) {
        const std::int64_t d[3] = {q.d[0][i], q.d[1][i], q.d[2][i]};
        words[i] = feedWords_.For(FeedValueOf(FeedValue(d, q.m[i], q.feed[i], params_.unitsPerMm), q.line[i]));
    }
    std::size_t k = 0;
    auto writeMove = [&](std::size_t j) {
        const std::int64_t d[3] = {q.d[0][j], q.d[1][j], q.d[2][j]};
        WriteMove(d, q.m[j], words[j]);
    };
    if (!anyRecord_) writeMove(k++);
    while (k < n) {
        // Runs of moves that fit a record each, written through a pointer of their own with
        // room for all of them (the output's size and the last feed word are not read again
        // after every byte written); a longer move between them in parts.
        char* const first = out_.Room(n - k);
        char* p = first;
        GcodeFeedWord last = piece_.lastFeed;
#if defined(VEKTRUM_GCODE_AVX2)
        if (avx2_) k = PutMoveRecordsAvx2(p, q.d, q.m, words, k, n, last);
#endif
        for (; k < n && q.m[k] <= kMaxAxisMove; ++k) p += PutMoveRecord(p, q.d[0][k], q.d[1][k], q.d[2][k], words[k], last);
        out_.Commit(static_cast<std::size_t>(p - first));
        piece_.lastFeed = last;
        if (k < n) writeMove(k++);
    }
}

// The feed value `v` rounded down to what a feed word holds, for a move from line `line`.
inline std::uint32_t Converter::FeedValueOf(double v, std::size_t line) {
    // It is never negative: below the cap, rounding down is truncation.
    if (v >= kMaxFeedValue + 1) [[unlikely]] {
        WarnAt(line, "F", "подача больше наибольшей записываемой, записана наибольшая");
        return kMaxFeedValue;
    }
    return v >= 2 ? static_cast<std::uint32_t>(v) : 1;
}

// Writes a move of increments `d` (m the largest, not 0) with feed word `feedWord`.
void Converter::WriteMove(const std::int64_t (&d)[3], std::int64_t m, GcodeFeedWord feedWord) {
    if (m <= kMaxAxisMove) [[likely]]
        WriteRecord(d, feedWord);
    else
        WriteParts(d, m, feedWord);
}

// A move longer than a record holds, in equal parts of at most kMaxAxisMove on every axis.
void Converter::WriteParts(const std::int64_t (&d)[3], std::int64_t m, GcodeFeedWord feedWord) {
    const std::int64_t parts = (m + kMaxAxisMove - 1) / kMaxAxisMove;
    std::int64_t done[3] = {0, 0, 0};
    for (std::int64_t i = 1; i <= parts; ++i) {
        std::int64_t piece[3];
        for (int a = 0; a < 3; ++a) {
            const std::int64_t upTo = DivRound(static_cast<Int128>(d[a]) * i, parts);
            piece[a] = upTo - done[a];
            done[a] = upTo;
        }
        WriteRecord(piece, feedWord);
    }
}

bool Converter::Linear(const std::int64_t (&target)[3], double feed) {
    std::int64_t u[3];
    for (int a = 0; a < 3; ++a) u[a] = Units(target[a]);
    MoveTo(u, feed);
    for (int a = 0; a < 3; ++a) s_.pos[a] = target[a];
    return true;
}

bool Converter::Arc(bool cw, const LineWords& w, const std::int64_t (&target)[3]) {
    // The plane's first and second axis and its normal; I, J, K belong to X, Y, Z.
    const int pa = s_.plane == 17 ? kX : s_.plane == 18 ? kZ : kY;
    const int pb = s_.plane == 17 ? kY : s_.plane == 18 ? kX : kZ;
    const int pn = s_.plane == 17 ? kZ : s_.plane == 18 ? kY : kX;
    const bool full = target[pa] == s_.pos[pa] && target[pb] == s_.pos[pb];

    const double sa = Mm(s_.pos[pa]), sb = Mm(s_.pos[pb]);
    const double ea = Mm(target[pa]), eb = Mm(target[pb]);
    double ca = 0, cb = 0;
    if (w.radius) {
        if (w.offset[0] || w.offset[1] || w.offset[2])
            return Refuse("дуга задана и радиусом R, и центром I, J, K");
        if (full) return Refuse("полная окружность не может быть задана радиусом R");
        std::int64_t rt;
        if (!TicksOf(*w.radius, rt)) return false;
        const double r = Mm(rt);
        const double da = ea - sa, db = eb - sb;
        const double d = std::hypot(da, db);
        const double half = d / 2;
        if (std::fabs(r) < half - kArcFitMm) return Refuse("радиус дуги не подходит к её конечной точке");
        const double h = std::sqrt(std::max(0.0, r * r - half * half));
        // A counter-clockwise arc of at most half a turn has its centre left of the chord.
        const bool left = (!cw) != (r < 0);
        const double s = left ? h / d : -h / d;
        ca = sa + da / 2 - db * s;
        cb = sb + db / 2 + da * s;
    } else {
        if (!w.offset[pa] && !w.offset[pb]) return Refuse("у дуги нет центра (I, J, K) или радиуса (R)");
        std::int64_t off[3] = {0, 0, 0};
        for (int a = 0; a < 3; ++a)
            if (w.offset[a] && !TicksOf(*w.offset[a], off[a])) return false;
        if (off[pn] != 0) return Refuse("смещение центра дуги вне её плоскости");
        ca = Mm(s_.pos[pa] + off[pa]);
        cb = Mm(s_.pos[pb] + off[pb]);
    }
    const double r0 = std::hypot(sa - ca, sb - cb);
    const double r1 = std::hypot(ea - ca, eb - cb);
    if (std::fabs(r1 - r0) > kArcFitMm) return Refuse("радиус дуги не подходит к её конечной точке");
    if (r0 <= 0) return Refuse("дуга нулевого радиуса");

    const double t0 = std::atan2(sb - cb, sa - ca);
    const double t1 = std::atan2(eb - cb, ea - ca);
    double sweep = cw ? t0 - t1 : t1 - t0;
    if (sweep < 0) sweep += 2 * kPi;
    if (full) sweep = 2 * kPi;

    const double c = std::clamp(1 - params_.chordTol / r0, -1.0, 1.0);
    const double step = 2 * std::acos(c);
    double n = step > 0 ? std::ceil(sweep / step) : 1;
    // No chord shorter than a unit: such steps would round to nothing.
    n = std::min(n, std::ceil(sweep * std::max(r0, r1) * params_.unitsPerMm));
    const auto count = static_cast<std::int64_t>(std::max(1.0, n));

    const double dir = cw ? -1 : 1;
    const double sn = Mm(s_.pos[pn]), en = Mm(target[pn]);
    const double feed = s_.feed;
    for (std::int64_t i = 1; i < count; ++i) {
        const double f = static_cast<double>(i) / static_cast<double>(count);
        const double t = t0 + dir * sweep * f;
        const double r = r0 + (r1 - r0) * f;
        std::int64_t u[3];
        u[pa] = UnitsOfMm(ca + r * std::cos(t));
        u[pb] = UnitsOfMm(cb + r * std::sin(t));
        u[pn] = UnitsOfMm(sn + (en - sn) * f);
        MoveTo(u, feed);
    }
    return Linear(target, feed);
}

}  // namespace

GcodeParamCheck CheckGcodeParams(const GcodeParams& p) {
    // Written so that NaN fails every check.
    if (!(p.unitsPerMm >= kMinUnitsPerMm && p.unitsPerMm <= kMaxUnitsPerMm))
        return GcodeParamCheck::BadUnitsPerMm;
    if (!(p.rapidFeed >= kMinRapidFeed && p.rapidFeed <= kMaxRapidFeed)) return GcodeParamCheck::BadRapidFeed;
    if (!(p.chordTol >= kMinChordTol && p.chordTol <= kMaxChordTol)) return GcodeParamCheck::BadChordTol;
    return GcodeParamCheck::Ok;
}

std::string GcodeParamText(GcodeParamCheck c) {
    switch (c) {
        case GcodeParamCheck::Ok:
            return {};
        case GcodeParamCheck::BadUnitsPerMm:
            return "Неверно введено число единиц на миллиметр (0.001-10000).";
        case GcodeParamCheck::BadRapidFeed:
            return "Неверно введена подача быстрых перемещений (1-100000 мм/мин).";
        case GcodeParamCheck::BadChordTol:
            return "Неверно введен допуск хорды дуги (0.0001-10 мм).";
    }
    return {};
}

std::string GcodeWarningText(const GcodeWarning& w) {
    std::string s = w.word + " — " + w.meaning;
    if (w.lines == 1) return s + " (строка " + std::to_string(w.firstLine) + ")";
    return s + " (строк: " + std::to_string(w.lines) + ", первая " + std::to_string(w.firstLine) + ")";
}

void ConvertGcodePiece(const GcodeParams& params, GcodePiece& piece) { Converter(params, piece).Run(); }

namespace detail {
void SetGcodeMoveLines(bool on) { gMoveLines.store(on, std::memory_order_relaxed); }
void SetGcodeAvx2(bool on) { gAvx2.store(on, std::memory_order_relaxed); }
}  // namespace detail

}  // namespace vektrum::inline core::iso
