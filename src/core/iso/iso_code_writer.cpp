#include "core/iso/iso_code_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

#include "core/formats/line_words.h"
#include "core/iso/feed_word.h"

namespace vektrum::inline core::iso {
namespace {

constexpr std::uint8_t kLead = 0x10;
constexpr std::uint8_t kEndK = 0x10;
constexpr double kMinFrequency = 0.001;
constexpr double kMaxBlockFrequency = 20;

constexpr double kRangeScale[9] = {1, 0, 10, 0, 100, 0, 0, 0, 1000};

// The check digit of every digit sum a frame can have (22 digits of at most 9).
constexpr std::array<std::uint8_t, 22 * 9 + 1> kCheckDigits = [] {
    std::array<std::uint8_t, 22 * 9 + 1> t{};
    for (std::size_t s = 0; s < t.size(); ++s) t[s] = static_cast<std::uint8_t>((10 - s % 10) % 10);
    return t;
}();

// Appends a frame given as three words, the first byte of each in its low byte.
void AppendFrame(std::string& out, const std::uint64_t (&words)[3]) {
    char bytes[24];
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(bytes, words, sizeof bytes);
    } else {
        for (int i = 0; i < 24; ++i) bytes[i] = static_cast<char>(words[i / 8] >> (8 * (i % 8)));
    }
    out.append(bytes, sizeof bytes);
}

using detail::Store64;
using detail::Word;

// The four digits of a move below 10000, one a byte (values 0 to 9), the first in the low
// byte: the halves v / 100 and v % 100 side by side in 16-bit lanes, then the tens and the
// units of both at once.
constexpr std::uint32_t FourDigits(std::uint32_t v) {
    const std::uint32_t hi = (v * 5243) >> 19;  // v / 100 for every v below 43699
    const std::uint32_t halves = hi | (v - 100 * hi) << 16;
    const std::uint32_t tens = ((halves * 103) >> 10) & 0x000F000F;  // x / 10 for x below 179
    return tens | (halves - 10 * tens) << 8;
}
// The sum of the four digits FourDigits gives.
constexpr unsigned DigitSum(std::uint32_t digits) { return (digits * 0x01010101u) >> 24; }

constexpr bool FourDigitsHoldForEveryMove() {
    for (std::uint32_t v = 0; v < 10000; ++v) {
        const std::uint32_t d = FourDigits(v);
        if (d != (v / 1000 | (v / 100 % 10) << 8 | (v / 10 % 10) << 16 | (v % 10) << 24)) return false;
        if (DigitSum(d) != v / 1000 + v / 100 % 10 + v / 10 % 10 + v % 10) return false;
    }
    return true;
}
static_assert(FourDigitsHoldForEveryMove());

// The block line of a frame, 70 bytes and two more that the next line overwrites: the number,
// each axis as its sign and four digits in an 8-column field, the sign digits, f, p, k and the
// end mark "K". Every column is a fixed character of the line's pattern but for the number,
// the signs, the digits and the check digit: the pattern's words with those added.
struct BlockLinePattern {
    // An axis field "+0000   ", its sign to be added ("+" + 2 is "-") and its digits above the
    // sign.
    static constexpr std::uint64_t kAxis = Word("+0000   ");
    static constexpr std::uint64_t kBlanks = Word("        ");
    // Columns 48 to 55: the sign digits (the second one 0), blanks, the three f digits.
    static constexpr std::uint64_t kSignsAndF = Word("00   000");
    // Columns 56 to 63: p (0) and k between blanks; then the end mark and CR LF.
    static constexpr std::uint64_t kPAndK = Word("   0   0");
    static constexpr std::uint64_t kEnd = Word("   K\r\n  ");
};

// The columns of a block line after its number, 62 bytes and the two that the next line
// overwrites.
using LineBody = std::array<char, 64>;

// Forms the line body of a frame: `signs` has bit a set where axis a is negative, `digits`
// are the axes' FourDigits, `signsAndF` columns 48 to 55 and `check` the check digit.
inline void FormLineBody(LineBody& body, std::uint8_t signs, const std::uint32_t (&digits)[3],
                         std::uint64_t signsAndF, unsigned check) {
    for (int a = 0; a < 3; ++a) {
        const std::uint64_t sign = (signs >> a & 1u) << 1;
        Store64(body.data() + 8 * a, BlockLinePattern::kAxis + sign + (std::uint64_t{digits[a]} << 8));
    }
    Store64(body.data() + 24, BlockLinePattern::kAxis);
    Store64(body.data() + 32, BlockLinePattern::kBlanks);
    Store64(body.data() + 40, signsAndF);
    Store64(body.data() + 48, BlockLinePattern::kPAndK + (std::uint64_t{check} << 56));
    Store64(body.data() + 56, BlockLinePattern::kEnd);
}

// Writes a block line at `line`: its number's 8 columns, then the body.
inline void PutBlockLine(char* line, const char* number, const LineBody& body) {
    std::memcpy(line, number, 8);
    std::memcpy(line + 8, body.data(), body.size());
}

}  // namespace

double FrequencyDigits::Duration() const { return kRangeScale[range] / Value(); }

namespace {

// EncodeFrequency, inlined into the code writer.
inline FrequencyDigits Encode(double v) {
    // The first of v, 10v, 100v, 1000v (each the one before times 10) above 9, or 1000v; chosen
    // by counting, since the frequencies of neighbouring frames jump between ranges. Above 9 at
    // one scale means above 9 at every larger one.
    static constexpr int kRanges[4] = {0, 2, 4, 8};
    double scaled[4];
    scaled[0] = v;
    scaled[1] = scaled[0] * 10.0;
    scaled[2] = scaled[1] * 10.0;
    scaled[3] = scaled[2] * 10.0;
    const int n = !(scaled[0] > 9) + !(scaled[1] > 9) + !(scaled[2] > 9);
    v = scaled[n];
    FrequencyDigits d;
    d.range = kRanges[n];
    // The conversions to int truncate toward zero. The last digit is that of v's whole part:
    // v less the tens of its whole part is exact, and keeps v's fraction.
    d.d1 = static_cast<int>(v * 0.1);
    d.d2 = static_cast<int>(v) % 10;
    return d;
}

}  // namespace

FrequencyDigits EncodeFrequency(double v) { return Encode(v); }

IsoCodeWriter::IsoCodeWriter(double maxFrequency, ImportQuestions& questions, std::string& out,
                             CodeWriterOutput form)
    : maxFrequency_(maxFrequency),
      questions_(questions),
      out_(out),
      form_(form),
      frequencies_(std::size_t{1} << kFrequencySlotBits) {
    if (form_ == CodeWriterOutput::CodeFile) out_.push_back(static_cast<char>(kLead));
}

void IsoCodeWriter::Finish() {
    out_.append(lines_.data(), used_);
    used_ = 0;
}

void IsoCodeWriter::Take(const Record& rec) {
    const std::int32_t value[3] = {CoordValue(rec.xyz[0]), CoordValue(rec.xyz[1]), CoordValue(rec.xyz[2])};
    const std::uint32_t abs[3] = {AbsCoord(rec.xyz[0]), AbsCoord(rec.xyz[1]), AbsCoord(rec.xyz[2])};
    const std::uint32_t m = std::max({abs[0], abs[1], abs[2]});
    std::uint64_t base;
    if (Start(rec, m, base)) Frame(base | m, Signs(rec), value, abs);
}

void IsoCodeWriter::TakePieces(const Record& source, std::span<const PieceRun> runs) {
    // The pieces' words are the source's but for the coordinates' magnitudes, and every piece
    // moves: what the words decide holds for all of them.
    std::uint64_t base;
    if (!Start(source, 1, base)) return;
    const std::uint8_t signs = Signs(source);
    const bool lines = form_ == CodeWriterOutput::BlockLines;
    for (const PieceRun& run : runs) {
        const Magnitudes& p = run.magnitudes;
        const std::uint64_t key = base | std::max({p[0], p[1], p[2]});
        const std::uint32_t abs[3] = {p[0], p[1], p[2]};
        std::int32_t value[3];
        for (int a = 0; a < 3; ++a) {
            const auto v = static_cast<std::int32_t>(p[a]);
            value[a] = signs >> a & 1 ? -v : v;
        }
        // As block lines, a run whose frames ask nothing and refuse nothing goes the short way;
        // otherwise its first piece goes the long way, and then the rest of the run.
        for (std::uint32_t done = 0; done < run.count; ++done) {
            if (lines && PutRunLines(key, signs, p, run.count - done)) break;
            Frame(key, signs, value, abs);
            if (Refused()) return;
        }
    }
}

bool IsoCodeWriter::PutRunLines(std::uint64_t key, std::uint8_t signs, const Magnitudes& p,
                                std::uint32_t count) {
    if (key != last_.key) Look(key);
    const BlockFrequency& bf = last_;
    if (!bf.frame) return true;  // below the smallest frequency, or rounded down to 0: no frames
    if (bf.aboveLimit || (bf.aboveMax && !asked_)) return false;
    // One line body for the run (a dwell's frames carry no digits); the time added frame by
    // frame, in the same order as one frame at a time.
    std::uint32_t digits[3];
    for (int a = 0; a < 3; ++a) digits[a] = FourDigits(dwell_ ? 0 : p[a] % 10000);
    const unsigned sum = DigitSum(digits[0]) + DigitSum(digits[1]) + DigitSum(digits[2]) + signs + bf.sum;
    LineBody body;
    FormLineBody(body, signs, digits, bf.signsAndF + signs, kCheckDigits[sum]);
    const double duration = bf.duration;
    double time = result_.totalTime;
    // The lines a batch at a time, the number counted in a local copy (kept in registers).
    detail::BlockNumbers number = number_;
    for (std::uint32_t left = count; left != 0;) {
        if (used_ + kBlockLineLength > kBatch * kBlockLineLength) Finish();
        const std::uint32_t n = std::min<std::uint32_t>(
            left, static_cast<std::uint32_t>((kBatch * kBlockLineLength - used_) / kBlockLineLength));
        char* line = lines_.data() + used_;
        for (std::uint32_t i = 0; i < n; ++i, line += kBlockLineLength) {
            PutBlockLine(line, number.Text(), body);
            number.Next();
            time += duration;
        }
        used_ += n * kBlockLineLength;
        left -= n;
    }
    number_ = number;
    result_.totalTime = time;
    frames_ += count;
    if (!dwell_) {
        std::int64_t* const frameSums[3] = {&result_.frameSums.x, &result_.frameSums.y, &result_.frameSums.z};
        for (int a = 0; a < 3; ++a) {
            const std::int64_t s = std::int64_t{p[a]} * count;
            *frameSums[a] += signs >> a & 1 ? -s : s;
        }
    }
    return true;
}

std::uint8_t IsoCodeWriter::Signs(const Record& rec) {
    std::uint8_t sign = 0;
    for (int a = 0; a < 3; ++a)
        if (IsNegative(rec.xyz[a])) sign |= static_cast<std::uint8_t>(1 << a);
    return sign;
}

bool IsoCodeWriter::Start(const Record& rec, std::uint32_t m, std::uint64_t& base) {
    if (Refused()) return false;
    if (!rec.f.empty()) {
        anyFeed_ = true;
        // Neighbouring records mostly carry the same feed word: decoded once.
        if (!(rec.f == feedWord_.view())) {
            feedWord_ = rec.f;
            feed_ = DecodeFeedWord(rec.f.view());
        }
    }
    if (rec.g == "01") {
        dwell_ = false;
        if (m == 0) return false;
    }
    if (rec.AllEmpty()) return false;
    if (rec.IsDwell() || dwell_) {
        dwell_ = true;
        base = kDwellKey;
        return m != 0;  // frequency 0 without a move
    }
    std::uint32_t feedValue = 0;
    if (anyFeed_) {
        if (!feed_) {
            result_.status = CodeWriterStatus::InvalidFeed;
            return false;
        }
        feedValue = *feed_;
    }
    base = std::uint64_t{feedValue} << 32;
    return m != 0;
}

void IsoCodeWriter::Look(std::uint64_t key) {
    // Neighbouring frames mostly repeat a few quotients (the steps of a profile, the pieces of
    // a split move): each is worked out once and then looked up.
    BlockFrequency& slot = frequencies_[(key * 0x9E3779B97F4A7C15ULL) >> (64 - kFrequencySlotBits)];
    if (slot.key != key) slot = MakeBlockFrequency(key);
    last_ = slot;
}

void IsoCodeWriter::Frame(std::uint64_t key, std::uint8_t sign, const std::int32_t (&value)[3],
                          const std::uint32_t (&abs)[3]) {
    if (key != last_.key) Look(key);
    const BlockFrequency& bf = last_;
    if (!bf.frame) return;  // below the smallest frequency, or rounded down to 0

    // Four digits each for X, Y and Z (none for a dwell).
    std::uint32_t digits[3];
    unsigned sum = 0;
    for (int a = 0; a < 3; ++a) {
        digits[a] = FourDigits(dwell_ ? 0 : abs[a] % 10000);
        sum += DigitSum(digits[a]);
    }
    if (!dwell_) {
        result_.frameSums.x += value[0];
        result_.frameSums.y += value[1];
        result_.frameSums.z += value[2];
    }
    if (bf.aboveMax && !asked_) {
        if (!questions_.ContinueAboveMaxFrequency(kMsgAboveMaxFrequency)) {
            result_.status = CodeWriterStatus::Declined;
            return;
        }
        asked_ = true;
    }
    if (bf.aboveLimit) {
        result_.status = CodeWriterStatus::Above20;
        return;
    }
    sum += sign + bf.sum;
    const std::uint8_t check = kCheckDigits[sum];
    if (form_ == CodeWriterOutput::CodeFile) {
        // The frame: four digits each for X, Y, Z and the unused fourth axis, the sign bits, a
        // zero byte, the range and frequency digits, a zero byte, the check digit and the end
        // byte.
        const std::uint64_t frame[3] = {digits[0] | std::uint64_t{digits[1]} << 32, digits[2],
                                        sign | std::uint64_t{bf.range} << 16 | std::uint64_t{bf.d1} << 24 |
                                            std::uint64_t{bf.d2} << 32 | std::uint64_t{check} << 48 |
                                            std::uint64_t{kEndK} << 56};
        AppendFrame(out_, frame);
    } else {
        LineBody body;
        FormLineBody(body, sign, digits, bf.signsAndF + sign, check);
        if (used_ + kBlockLineLength > kBatch * kBlockLineLength) Finish();
        PutBlockLine(lines_.data() + used_, number_.Text(), body);
        used_ += kBlockLineLength;
        number_.Next();
    }
    ++frames_;
    result_.totalTime += bf.duration;
}

IsoCodeWriter::BlockFrequency IsoCodeWriter::MakeBlockFrequency(std::uint64_t key) const {
    const auto m = static_cast<std::uint32_t>(key);
    BlockFrequency bf;
    bf.key = key;
    const double frequency = key & kDwellKey ? 100.0 / m : static_cast<std::uint32_t>(key >> 32) / (6.0 * m);
    if (frequency < kMinFrequency) return bf;
    const FrequencyDigits digits = Encode(frequency);
    if (digits.Value() == 0) return bf;
    bf.frame = true;
    bf.range = static_cast<std::uint8_t>(digits.range);
    bf.d1 = static_cast<std::uint8_t>(digits.d1);
    bf.d2 = static_cast<std::uint8_t>(digits.d2);
    bf.sum = static_cast<std::uint8_t>(bf.range + bf.d1 + bf.d2);
    bf.signsAndF = BlockLinePattern::kSignsAndF +
                   ((bf.range | std::uint64_t{bf.d1} << 8 | std::uint64_t{bf.d2} << 16) << 40);
    bf.duration = digits.Duration();  // used only for frequencies up to 20: values below 100
    bf.aboveMax = maxFrequency_ < frequency;
    bf.aboveLimit = frequency > kMaxBlockFrequency;
    return bf;
}

CodeWriterResult WriteIsoCodeFile(const RecordList& list, double maxFrequency, ImportQuestions& questions,
                                  std::string& out, CodeWriterOutput form) {
    IsoCodeWriter writer(maxFrequency, questions, out, form);
    for (std::size_t i = 0; i < list.count && !writer.Refused(); ++i) writer.Take(list.records[i]);
    writer.Finish();
    return writer.Result();
}

void AppendTotalTimeLine(double t, std::string& out) {
    const double minutes = std::trunc(t * 0.016666666666666666);
    const double d = t - 60 * minutes;
    out.append("\r\nOutput: GlobalF=");
    AppendNumber(out, static_cast<std::int64_t>(std::trunc(t)));
    out.append(" (");
    AppendNumber(out, static_cast<std::int64_t>(minutes));
    out.append(".");
    const int sec = static_cast<int>(std::trunc(d));
    if (d < 1) {
        out.append("0");
    } else if (d < 10) {
        out.append("0").append(1, static_cast<char>('0' + sec));
    } else {
        out.append(1, static_cast<char>('0' + sec / 10 % 10)).append(1, static_cast<char>('0' + sec % 10));
    }
    out.append(")");
}

}  // namespace vektrum::inline core::iso
