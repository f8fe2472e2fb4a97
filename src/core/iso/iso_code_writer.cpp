#include "core/iso/iso_code_writer.h"

#include "core/iso/feed_word.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vektrum::iso {
namespace {

constexpr std::uint8_t kLead = 0x10;
constexpr std::uint8_t kEndK = 0x10;
constexpr double kMinFrequency = 0.001;
constexpr double kMaxBlockFrequency = 20;

}  // namespace

double FrequencyDigits::Duration() const {
    static constexpr double kScale[9] = {1, 0, 10, 0, 100, 0, 0, 0, 1000};
    return kScale[range] / Value();
}

FrequencyDigits EncodeFrequency(double v) {
    FrequencyDigits d;
    if (v > 9) {
        d.range = 0;
    } else if ((v *= 10.0) > 9) {
        d.range = 2;
    } else if ((v *= 10.0) > 9) {
        d.range = 4;
    } else {
        v *= 10.0;
        d.range = 8;
    }
    d.d1 = static_cast<int>(std::trunc(v * 0.1));
    const int w = static_cast<int>(std::trunc(v));
    d.d2 = static_cast<int>(std::trunc(v - (w / 10) * 10));
    return d;
}

IsoCodeWriter::IsoCodeWriter(double maxFrequency, ImportQuestions& questions, std::string& out)
    : maxFrequency_(maxFrequency), questions_(questions), out_(out) {
    out_.push_back(static_cast<char>(kLead));
}

void IsoCodeWriter::Take(const Record& rec) {
    if (Refused()) return;
    if (!rec.f.empty()) {
        anyFeed_ = true;
        feed_ = DecodeFeedWord(rec.f.view());
    }
    const std::int32_t value[3] = {CoordValue(rec.xyz[0]), CoordValue(rec.xyz[1]), CoordValue(rec.xyz[2])};
    std::uint32_t abs[3];
    for (int a = 0; a < 3; ++a) abs[a] = static_cast<std::uint32_t>(value[a] < 0 ? -value[a] : value[a]);
    const std::uint32_t m = std::max({abs[0], abs[1], abs[2]});
    if (rec.g == "01") {
        dwell_ = false;
        if (m == 0) return;
    }
    if (rec.AllEmpty()) return;
    double frequency;
    if (rec.IsDwell() || dwell_) {
        dwell_ = true;
        frequency = m == 0 ? 0 : 100.0 / m;
    } else {
        std::uint32_t feedValue = 0;
        if (anyFeed_) {
            if (!feed_) {
                result_.status = CodeWriterStatus::InvalidFeed;
                return;
            }
            feedValue = *feed_;
        }
        if (m == 0) return;
        frequency = feedValue / (6.0 * m);
    }
    if (frequency < kMinFrequency) return;
    const FrequencyDigits digits = EncodeFrequency(frequency);
    if (digits.Value() == 0) return;  // rounded below the smallest frequency: no frame

    std::uint8_t frame[24] = {};
    std::uint8_t sign = 0;
    for (int a = 0; a < 3; ++a) {
        const std::uint32_t move = dwell_ ? 0 : abs[a] % 10000;
        frame[a * 4 + 0] = static_cast<std::uint8_t>(move / 1000);
        frame[a * 4 + 1] = static_cast<std::uint8_t>(move / 100 % 10);
        frame[a * 4 + 2] = static_cast<std::uint8_t>(move / 10 % 10);
        frame[a * 4 + 3] = static_cast<std::uint8_t>(move % 10);
        if (IsNegative(rec.xyz[a])) sign |= static_cast<std::uint8_t>(1 << a);
    }
    frame[16] = sign;
    if (!dwell_) {
        result_.frameSums.x += value[0];
        result_.frameSums.y += value[1];
        result_.frameSums.z += value[2];
    }
    if (maxFrequency_ < frequency && !asked_) {
        if (!questions_.ContinueAboveMaxFrequency(kMsgAboveMaxFrequency)) {
            result_.status = CodeWriterStatus::Declined;
            return;
        }
        asked_ = true;
    }
    if (frequency > kMaxBlockFrequency) {
        result_.status = CodeWriterStatus::Above20;
        return;
    }
    frame[18] = static_cast<std::uint8_t>(digits.range);
    frame[19] = static_cast<std::uint8_t>(digits.d1);
    frame[20] = static_cast<std::uint8_t>(digits.d2);
    unsigned sum = 0;
    for (int b = 0; b < 22; ++b) sum += frame[b];
    frame[22] = static_cast<std::uint8_t>((10 - sum % 10) % 10);
    frame[23] = kEndK;
    out_.append(reinterpret_cast<const char*>(frame), sizeof frame);
    result_.totalTime += digits.Duration();
}

CodeWriterResult WriteIsoCodeFile(const RecordList& list, double maxFrequency, ImportQuestions& questions,
                                  std::string& out) {
    IsoCodeWriter writer(maxFrequency, questions, out);
    for (std::size_t i = 0; i < list.count && !writer.Refused(); ++i) writer.Take(list.records[i]);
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

}  // namespace vektrum::iso
