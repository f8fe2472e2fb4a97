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

// The durations of every range and two-digit value: kRangeScale[range] / value.
constexpr std::array<std::array<double, 100>, 9> kDurations = [] {
    std::array<std::array<double, 100>, 9> t{};
    for (int range = 0; range < 9; ++range)
        for (int v = 1; v < 100; ++v) t[range][v] = kRangeScale[range] / v;
    return t;
}();

// The check digit of every digit sum a frame can have (22 digits of at most 9).
constexpr std::array<std::uint8_t, 22 * 9 + 1> kCheckDigits = [] {
    std::array<std::uint8_t, 22 * 9 + 1> t{};
    for (std::size_t s = 0; s < t.size(); ++s) t[s] = static_cast<std::uint8_t>((10 - s % 10) % 10);
    return t;
}();

// The digits of every value below 100 as a frame holds them (one digit a byte, the first in the
// low byte), and their sum.
struct DigitPair {
    std::uint16_t digits;
    std::uint8_t sum;
};
constexpr std::array<DigitPair, 100> kDigitPairs = [] {
    std::array<DigitPair, 100> t{};
    for (int i = 0; i < 100; ++i)
        t[i] = {static_cast<std::uint16_t>(i / 10 | (i % 10) << 8),
                static_cast<std::uint8_t>(i / 10 + i % 10)};
    return t;
}();

// The four digits of an axis's move below 10000, the first in the low byte; adds their sum.
std::uint64_t MoveDigits(std::uint32_t move, unsigned& sum) {
    const DigitPair& hi = kDigitPairs[move / 100];
    const DigitPair& lo = kDigitPairs[move % 100];
    sum += hi.sum + lo.sum;
    return hi.digits | std::uint64_t{lo.digits} << 16;
}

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

// Writes the block line of a frame given as three words (as AppendFrame takes them) at `line`,
// 70 bytes and two more that the next line overwrites: the number, each axis as its sign and
// four digits in an 8-column field, the sign digits, f, p, k and the end mark "K".
void FormBlockLine(char* line, const char* number, const std::uint64_t (&frame)[3]) {
    std::memcpy(line, number, 8);
    constexpr std::uint64_t kDigitChars = 0x30303030;
    const std::uint64_t signs = frame[2] & 0xFF;
    const std::uint64_t axes[4] = {frame[0] & 0xFFFFFFFF, frame[0] >> 32, frame[1] & 0xFFFFFFFF, 0};
    for (int a = 0; a < 4; ++a) {
        const std::uint64_t sign = a < 3 ? (signs >> a & 1) << 1 : 0;  // '+' + 2 is '-'
        Store64(line + 8 + 8 * a, (Word("+\0\0\0\0   ") + sign) | (axes[a] + kDigitChars) << 8);
    }
    Store64(line + 40, Word("        "));
    // Columns 48 to 55: the sign digits (the second one 0), blanks, the three f digits.
    Store64(line + 48, Word("00   000") + signs + ((frame[2] >> 16 & 0xFFFFFF) << 40));
    // Columns 56 to 63: p (0) and k between blanks; then the end mark and CR LF.
    Store64(line + 56, Word("   0   0") + ((frame[2] >> 48 & 0xFF) << 56));
    Store64(line + 64, Word("   K\r\n  "));
}

}  // namespace

double FrequencyDigits::Duration() const {
    const int v = Value();
    if (v > 0 && v < 100) return kDurations[range][v];
    return kRangeScale[range] / v;
}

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

void IsoCodeWriter::PutLine(const std::uint64_t (&frame)[3]) {
    if (used_ + kBlockLineLength > kBatch * kBlockLineLength) Finish();
    FormBlockLine(lines_.data() + used_, number_.Text(), frame);
    number_.Next();
    used_ += kBlockLineLength;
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

void IsoCodeWriter::TakePieces(const Record& source, std::span<const Magnitudes> pieces) {
    // The pieces' words are the source's but for the coordinates' magnitudes, and every piece
    // moves: what the words decide holds for all of them.
    std::uint64_t base;
    if (!Start(source, 1, base)) return;
    const std::uint8_t signs = Signs(source);
    for (const Magnitudes& p : pieces) {
        if (Refused()) return;
        std::int32_t value[3];
        for (int a = 0; a < 3; ++a) {
            const auto v = static_cast<std::int32_t>(p[a]);
            value[a] = signs >> a & 1 ? -v : v;
        }
        const std::uint32_t abs[3] = {p[0], p[1], p[2]};
        Frame(base | std::max({p[0], p[1], p[2]}), signs, value, abs);
    }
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

void IsoCodeWriter::Frame(std::uint64_t key, std::uint8_t sign, const std::int32_t (&value)[3],
                          const std::uint32_t (&abs)[3]) {
    // Neighbouring frames mostly repeat a few quotients (the steps of a profile, the pieces of
    // a split move): each is worked out once and then looked up.
    if (key != last_.key) {
        BlockFrequency& slot = frequencies_[(key * 0x9E3779B97F4A7C15ULL) >> (64 - kFrequencySlotBits)];
        if (slot.key != key) slot = MakeBlockFrequency(key);
        last_ = slot;
    }
    const BlockFrequency& bf = last_;
    if (!bf.frame) return;  // below the smallest frequency, or rounded down to 0

    // The frame: four digits each for X, Y, Z and the unused fourth axis, the sign bits, a zero
    // byte, the range and frequency digits, a zero byte, the check digit and the end byte.
    unsigned sum = 0;
    std::uint64_t axes[3];
    for (int a = 0; a < 3; ++a) axes[a] = MoveDigits(dwell_ ? 0 : abs[a] % 10000, sum);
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
    const std::uint8_t range = bf.range, d1 = bf.d1, d2 = bf.d2;
    sum += sign + range + d1 + d2;
    const std::uint8_t check = kCheckDigits[sum];
    const std::uint64_t frame[3] = {axes[0] | axes[1] << 32, axes[2],
                                    sign | std::uint64_t{range} << 16 | std::uint64_t{d1} << 24 |
                                        std::uint64_t{d2} << 32 | std::uint64_t{check} << 48 |
                                        std::uint64_t{kEndK} << 56};
    if (form_ == CodeWriterOutput::CodeFile)
        AppendFrame(out_, frame);
    else
        PutLine(frame);
    ++frames_;
    result_.totalTime += kDurations[range][10 * d1 + d2];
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
