// DNC code generation: the program text's code image brought to four-axis frames, checked
// against the limit 2000 and turned into 16-byte DNC records, with the listing of the records
// (one 65-character line per record).
//
// The axis question (which axis to add to three-axis code, which to remove from five-axis
// code) reaches the core through AxisQuestion; the caller (the DNC view, vektrum-cli) keeps
// the answer as its AxisChoice and passes it to the next run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/formats/line_sink.h"
#include "core/formats/line_source.h"
#include "core/formats/program_text.h"

namespace vektrum::inline core::inline listings {

// An axis of the code frame; the numbers are those of the axis choice.
enum class Axis : std::uint8_t { X = 1, Y = 2, Z = 3, A = 4, B = 5 };

// The remembered answer to the axis question, as one byte: 0 while not asked; otherwise the
// low four bits are the axis count of the code image it was made for (3, 4 or 5) and the next
// three bits the chosen axis. Values: 0x13, 0x23, 0x33, 0x43 (three axes, insert a zero axis at
// X, Y, Z or A); 0x04 (four axes, nothing to do); 0x15 ... 0x55 (five axes, drop X ... B).
class AxisChoice {
public:
    constexpr AxisChoice() = default;  // not asked

    static constexpr AxisChoice Add(Axis a) {  // three axes; A for anything but X, Y, Z, A
        const auto v = static_cast<std::uint8_t>(a);
        return AxisChoice(static_cast<std::uint8_t>(((v >= 1 && v <= 4) ? v : 4) << 4 | 3));
    }
    static constexpr AxisChoice Remove(Axis a) {  // five axes; B for anything but X ... B
        const auto v = static_cast<std::uint8_t>(a);
        return AxisChoice(static_cast<std::uint8_t>(((v >= 1 && v <= 5) ? v : 5) << 4 | 5));
    }
    static constexpr AxisChoice FourAxes() { return AxisChoice(0x04); }
    // A stored byte; anything that is not one of the values above reads as "not asked".
    static constexpr AxisChoice FromValue(std::uint8_t v) {
        const unsigned n = v & 0x0F, c = v >> 4;
        const bool ok = (n == 3 && c >= 1 && c <= 4) || (n == 4 && c == 0) || (n == 5 && c >= 1 && c <= 5);
        return ok ? AxisChoice(v) : AxisChoice();
    }

    constexpr std::uint8_t value() const { return value_; }
    constexpr bool asked() const { return value_ != 0; }
    // The axis count the choice was made for: 3, 4 or 5 (0 while not asked).
    constexpr int axisCount() const { return value_ & 0x0F; }
    // The chosen axis (three or five axes only).
    constexpr Axis axis() const { return static_cast<Axis>(value_ >> 4); }
    constexpr bool operator==(const AxisChoice&) const = default;

private:
    constexpr explicit AxisChoice(std::uint8_t v) : value_(v) {}
    std::uint8_t value_ = 0;
};

// The choice the closed dialog gives: A for three axes, B for five.
inline constexpr AxisChoice kDefaultAddChoice = AxisChoice::Add(Axis::A);
inline constexpr AxisChoice kDefaultRemoveChoice = AxisChoice::Remove(Axis::B);

// Asks the user the axis question. nullopt means the dialog was closed without an answer
// (it gives A, resp. B). An axis that the question does not offer counts as closed.
class AxisQuestion {
public:
    virtual ~AxisQuestion() = default;
    // Three-axis code: which axis is added as a zero axis (X, Y, Z or A)?
    virtual std::optional<Axis> AskAdd() = 0;
    // Five-axis code: which axis is removed (X, Y, Z, A or B)?
    virtual std::optional<Axis> AskRemove() = 0;
};

// The axis choice a run uses for a code image of `axes`: the remembered choice when it was made
// for this axis count; otherwise four axes need no question (0x04) and three or five axes ask
// `question` (a null question counts as a closed dialog). The caller stores the result.
AxisChoice ResolveAxisChoice(AxisChoice remembered, AxisSet axes, AxisQuestion* question);

inline constexpr std::size_t kDncRecordSize = 16;
inline constexpr std::size_t kDncLineLength = 67;  // 65 characters + CR LF
inline constexpr unsigned kDncProductLimit = 2000;

// "Ошибка преобразования в код DNC" (UTF-8).
extern const char* const kDncFailureCaption;
// "В кадре <ordinal> произведение одной из координат перемещения и частоты отработки\r\n
// превышает допустимое число 2000. Дальнейшее преобразование файла невозможно." (UTF-8).
std::string DncFailureMessage(std::size_t blockOrdinal);

// A block whose product of a coordinate and the frequency value exceeds 2000.
struct DncFailure {
    std::size_t block = 0;  // block ordinal, 1 for the first block (not wrapped to 16 bits)
    std::string message() const { return DncFailureMessage(block); }
};

enum class DncStatus {
    Unchanged,     // the text was empty: nothing done, no question asked; the view keeps its lines
    Done,          // every block converted (possibly none)
    ProductLimit,  // stopped at failure->block; the records of the earlier blocks are kept
};

// The record bytes of a run, written once by the threads that fill them (not zero-filled first).
using DncRecords = std::vector<std::uint8_t, detail::UninitializedAllocator<std::uint8_t>>;

// The DNC code of one run and its listing. Line i lists record i:
// "%7.7u  %4.4X  " (record counter i + 1 and the record's offset (counter - 1) * 16, both kept in
// 16 bits) + 16 cells "%2.2X " with one more blank after the eighth, padded to 65, CR LF.
//
// The code is kept one record per block: a block's records differ only in their repetition
// index (byte 8) and the end flag of the code's very last record, so the first record of every
// block listed, with the block's p in byte 8, holds them all. Records and lines are formed
// when asked: one at a time, all records (Records) or the whole listing (text).
class DncCode final : public LineSource {
public:
    DncStatus status = DncStatus::Done;
    AxisChoice choice;                  // the choice the run used (store it as the remembered one)
    std::optional<DncFailure> failure;  // set with DncStatus::ProductLimit

    std::size_t blockCount() const { return heads_.size() / kDncRecordSize; }  // blocks listed
    std::size_t recordCount() const { return records_; }
    // The number of records of block b (b < blockCount()): p + 1.
    std::size_t RecordCountOf(std::size_t b) const { return heads_[b * kDncRecordSize + 8] + 1u; }
    // The first record of block b (b <= blockCount(); recordCount() for b == blockCount()).
    std::size_t FirstRecordOf(std::size_t b) const;
    // The block that record r belongs to (r < recordCount()).
    std::size_t BlockOfRecord(std::size_t r) const;
    // Record r (r < recordCount()).
    std::array<std::uint8_t, kDncRecordSize> record(std::size_t r) const;
    // Every record in order, 16 bytes each: the DNC code as it is saved.
    DncRecords Records() const;
    // Records() with the blocks cut into `pieces` contiguous pieces (at least 1); for tests.
    DncRecords RecordsInPieces(std::size_t pieces) const;
    // text() with the lines cut into `pieces` contiguous pieces (at least 1) whatever the
    // code's size and the machine's cores; for tests.
    TextBuffer TextInPieces(std::size_t pieces) const;

protected:
    std::size_t DoLineCount() const override { return records_; }
    std::size_t DoAppendLine(std::size_t i, std::string& out) const override;
    std::size_t DoWidestLine() const override { return records_ ? kDncLineLength - 2 : 0; }
    TextBuffer DoText() const override;

private:
    friend DncCode BuildDncCodeInPieces(std::string_view, AxisSet, AxisChoice, AxisQuestion*, std::size_t);
    DncRecords heads_;                       // the first record of every block, p in byte 8
    std::vector<std::size_t> chunkRecords_;  // the first record of every chunk of 32 blocks
    std::size_t records_ = 0;
};

// Runs the DNC code generation on a program text: forms the code image with the frame layout
// of `axes` (the panel's A and B), resolves the axis choice (ResolveAxisChoice; the question
// is asked even when the text has no block lines, but not for an empty text), brings every
// frame to four axes, checks the limit 2000 and keeps the first record of every block (p + 1
// records each), in one pass over the text. A large text is converted in pieces on several
// threads (core/formats/pieces.h) with the same result.
DncCode BuildDncCode(std::string_view text, AxisSet axes, AxisChoice remembered, AxisQuestion* question);

// BuildDncCode with the blocks cut into `pieces` contiguous pieces (at least 1) whatever the
// text's size and the machine's cores; for tests.
DncCode BuildDncCodeInPieces(std::string_view text, AxisSet axes, AxisChoice remembered,
                             AxisQuestion* question, std::size_t pieces);

// The product check of one four-axis frame (24 bytes): for X, Y, Z and A in turn, the value
// times the frequency value, divided by 1000, 100 and 10 for each of the f1 bits 8, 4 and 2
// that is set. The first product above 2000, if any.
struct DncProduct {
    int axis = 0;             // 0 X, 1 Y, 2 Z, 3 A (of the four-axis frame)
    std::uint32_t value = 0;  // the product
};
std::optional<DncProduct> FirstProductAboveLimit(const std::uint8_t* frame4);

// The records of one code frame already brought to the four-axis layout (24 bytes), for
// the block ordinal `ordinal`; appends them to `out` unless the product check fails (then
// returns false and appends nothing). `last` marks the last frame of the image.
bool AppendDncRecords(const std::uint8_t* frame4, std::size_t ordinal, bool last,
                      std::vector<std::uint8_t>& out);

// Brings a code frame of `axes` to the 24-byte four-axis layout by `choice` (which must be
// made for that axis count); `out` receives 24 bytes.
void ToFourAxisFrame(const std::uint8_t* frame, AxisSet axes, AxisChoice choice, std::uint8_t* out);

}  // namespace vektrum::inline core::inline listings
