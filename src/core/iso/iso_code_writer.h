// The code writer, stage 3 of the ISO import: one four-axis code frame per record, with a
// block frequency derived from the feed and the move length (or the dwell time). Refuses
// programs whose block frequencies the machine cannot run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/formats/line_sink.h"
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

// What the code writer makes of its frames: the code file's bytes, or straight away the block
// lines a program text gets from that code file (as ReadIsoCodeFile reads it), numbered from 1.
enum class CodeWriterOutput { CodeFile, BlockLines };

// Writes record by record, appending to `out`: for the code file, the lead byte 0x10 at
// construction and then one 24-byte frame per emitted record; for block lines, one line per
// such frame, appended a batch at a time (Finish appends the last). `maxFrequency` is A; the
// maximum-frequency question is asked at most once. After a refusal the records that follow
// are not looked at.
class IsoCodeWriter final : public RecordSink {
public:
    IsoCodeWriter(double maxFrequency, ImportQuestions& questions, std::string& out,
                  CodeWriterOutput form = CodeWriterOutput::CodeFile);
    void Take(const Record& rec) override;
    void TakePieces(const Record& source, std::span<const PieceRun> runs) override;
    void Finish();

    const CodeWriterResult& Result() const { return result_; }
    bool Refused() const { return result_.status != CodeWriterStatus::Ok; }
    std::size_t Frames() const { return frames_; }

private:
    // A block frequency and what a frame takes of it, by the quotient it comes from: the feed
    // value in the high half of the key and the longest move m in the low half, or for a dwell
    // kDwellKey and m.
    struct BlockFrequency {
        std::uint64_t key = ~std::uint64_t{0};  // none
        std::uint64_t signsAndF = 0;            // a block line's columns 48 to 55 less the sign digits
        double duration = 0;                    // of a frame, in seconds
        std::uint8_t range = 0, d1 = 0, d2 = 0;
        std::uint8_t sum = 0;     // range + d1 + d2, for the check digit
        bool frame = false;       // at least the smallest frequency and a two-digit value above 0
        bool aboveMax = false;    // above A
        bool aboveLimit = false;  // above 20
    };
    static constexpr std::uint64_t kDwellKey = std::uint64_t{1} << 62;
    static constexpr unsigned kFrequencySlotBits = 10;
    BlockFrequency MakeBlockFrequency(std::uint64_t key) const;
    void Look(std::uint64_t key);  // makes last_ the block frequency of `key`

    // What a record's words decide, before its moves: false when it gets no frame (or the
    // writer refuses it); otherwise `base` is the key of its block frequency less the longest
    // move m (which only counts here for being 0 or not).
    bool Start(const Record& rec, std::uint32_t m, std::uint64_t& base);
    static std::uint8_t Signs(const Record& rec);  // bit a set: axis a negative
    // The frame of a record that Start let through, with its coordinates' values and magnitudes.
    void Frame(std::uint64_t key, std::uint8_t sign, const std::int32_t (&value)[3],
               const std::uint32_t (&abs)[3]);
    // The block lines of a run of `count` equal pieces `p` whose frames have block frequency
    // `key` (none where that frequency gives no frame); false, with nothing written, where
    // their first frame asks the question or is refused.
    bool PutRunLines(std::uint64_t key, std::uint8_t signs, const Magnitudes& p, std::uint32_t count);

    double maxFrequency_;
    ImportQuestions& questions_;
    std::string& out_;
    CodeWriterOutput form_;
    CodeWriterResult result_;
    std::size_t frames_ = 0;
    std::vector<BlockFrequency> frequencies_;  // the quotients met last, by a hash of their key
    BlockFrequency last_;                      // and the very last one
    // Block lines waiting to be appended, formed in words (each may write 72 bytes).
    static constexpr std::size_t kBatch = 64;
    std::array<char, kBatch * kBlockLineLength + 2> lines_;
    std::size_t used_ = 0;
    detail::BlockNumbers number_{1};  // the next line's
    bool dwell_ = false, asked_ = false, anyFeed_ = false;
    std::optional<std::uint32_t> feed_;  // the decoded feed of the last record with an F word
    Field<4> feedWord_;                  // that record's feed word
};

// The same over the counted records of a list.
CodeWriterResult WriteIsoCodeFile(const RecordList& list, double maxFrequency, ImportQuestions& questions,
                                  std::string& out, CodeWriterOutput form = CodeWriterOutput::CodeFile);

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
