// The code writer, stage 3 of the ISO import: one four-axis code frame per record, with a
// block frequency derived from the feed and the move length (or the dwell time). Refuses
// programs whose block frequencies the machine cannot run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/iso/import_questions.h"
#include "core/iso/profiles.h"
#include "core/iso/records.h"

namespace vektrum::inline core::iso {

inline constexpr std::string_view kMsgAboveMaxFrequency =
    "Программа обнаружила, что в одном из кадров частота кадра превышает\r\n"
    "введенное значения для максимальной частоты. Продолжить?";
inline constexpr std::string_view kMsgAbove20 =
    "Программа обнаружила, что после преобразования программы, в одном из кадров\r\n"
    "частота кадра превышает значение 20, что недотустимо. Для нормального\r\n"
    "преобразования измените входные параметры.";

enum class CodeWriterStatus { Ok, InvalidFeed, Declined, Above20 };

struct CodeWriterResult {
    CodeWriterStatus status = CodeWriterStatus::Ok;
    double totalTime = 0;  // seconds, the sum of the frames' durations
    MoveSums frameSums;    // signed moves of the frames written
};

// Writes the code file record by record: the lead byte 0x10 at construction, then one 24-byte
// frame per emitted record, appended to `out`. `maxFrequency` is A; the maximum-frequency
// question is asked at most once. After a refusal the records that follow are not looked at.
class IsoCodeWriter final : public RecordSink {
public:
    IsoCodeWriter(double maxFrequency, ImportQuestions& questions, std::string& out);
    void Take(const Record& rec) override;

    const CodeWriterResult& Result() const { return result_; }
    bool Refused() const { return result_.status != CodeWriterStatus::Ok; }

private:
    double maxFrequency_;
    ImportQuestions& questions_;
    std::string& out_;
    CodeWriterResult result_;
    bool dwell_ = false, asked_ = false, anyFeed_ = false;
    std::optional<std::uint32_t> feed_;  // the decoded feed of the last record with an F word
    Field<4> feedWord_;                  // that record's feed word
};

// The same over the counted records of a list.
CodeWriterResult WriteIsoCodeFile(const RecordList& list, double maxFrequency, ImportQuestions& questions,
                                  std::string& out);

// The frequency digits of a block frequency v: the range digit (0, 2, 4 or 8) and the
// two-digit value, and the frame's duration in seconds.
struct FrequencyDigits {
    int range = 0;
    int d1 = 0, d2 = 0;
    int Value() const { return 10 * d1 + d2; }
    double Duration() const;
};
FrequencyDigits EncodeFrequency(double v);

// "\r\nOutput: GlobalF=<s> (<min>.<ss>)" for a total time in seconds.
void AppendTotalTimeLine(double totalSeconds, std::string& out);

}  // namespace vektrum::inline core::iso
