// Motion records: one record per line of an ISO program or of an intermediate file of the
// import, holding the text of the line's G, X, Y, Z and F words. The reader and the record
// writer serve every stage of the import, so the intermediate files are ISO-like text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vektrum::inline core::iso {

// A word's text of at most N characters; empty means the word is absent.
template <std::size_t N>
class Field {
public:
    static constexpr std::size_t kCapacity = N;

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    char front() const { return size_ ? chars_[0] : '\0'; }
    std::string_view view() const { return {chars_.data(), size_}; }
    void assign(std::string_view s) {
        size_ = static_cast<std::uint8_t>(s.size() < N ? s.size() : N);
        for (std::size_t i = 0; i < size_; ++i) chars_[i] = s[i];
    }
    void clear() { size_ = 0; }
    bool operator==(std::string_view s) const {
        if (s.size() != size_) return false;
        for (std::size_t i = 0; i < size_; ++i)
            if (chars_[i] != s[i]) return false;
        return true;
    }

private:
    std::array<char, N> chars_{};
    std::uint8_t size_ = 0;
};

// A coordinate word's text (the 7 characters after X, Y or Z; empty when the word is absent)
// with what the stages read of it, worked out when the text is set: its value (CoordValue of
// the text) and whether a record line reads it back as itself (all 7 characters, none of them
// a word letter, a trace word's first letter, NUL or LF).
class Coord {
public:
    static constexpr std::size_t kCapacity = 7;

    Coord() = default;
    Coord(const Field<7>& f) { assign(f.view()); }  // implicit: a word's text as a coordinate

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    char front() const { return size_ ? chars_[0] : '\0'; }
    std::string_view view() const { return {chars_.data(), size_}; }
    void assign(std::string_view s);
    void clear() { *this = Coord(); }
    bool operator==(std::string_view s) const { return view() == s; }

    std::int32_t value() const { return value_; }
    bool readsBackAsItself() const { return readsBack_; }

private:
    friend Coord MakeCoord(const Coord& source, std::uint32_t magnitude);
    // Seven characters in one word, the first in its low byte.
    void SetText(std::uint64_t text);

    std::array<char, 8> chars_{};  // the text; the eighth byte lets it be stored as one word
    std::uint8_t size_ = 0;
    bool readsBack_ = true;
    std::int32_t value_ = 0;
};

enum Axis { kAxisX = 0, kAxisY = 1, kAxisZ = 2 };
inline constexpr char kAxisLetters[3] = {'X', 'Y', 'Z'};

struct Record {
    Field<2> g;                // the 2 characters after G (modal when read)
    std::array<Coord, 3> xyz;  // the 7 characters after X, Y, Z: increments
    Field<4> f;                // the 4 characters after F: the feed word

    bool AllEmpty() const {
        return g.empty() && xyz[0].empty() && xyz[1].empty() && xyz[2].empty() && f.empty();
    }
    bool IsDwell() const { return g == "04"; }
};

// The records of one file. `records` holds `count` counted records and always one more: the
// text after the last line feed (or an empty record), which no stage converts.
struct RecordList {
    std::vector<Record> records;
    std::size_t count = 0;
};

// Reads a program or an intermediate file. nullopt when a line has 1000 or more characters.
// A line holding "Input" or "Output" (a trace line) gives no record.
std::optional<RecordList> ReadRecords(std::string_view data);

// Appends the record as one line: G, X, Y, Z, F, each with its letter when not empty, then CR LF.
void WriteRecord(const Record& r, std::string& out);

// A piece of a split move of `source`: its G and F, and per axis MakeCoord of the source's
// coordinate and the piece's magnitude (at most 999999).
using Magnitudes = std::array<std::uint32_t, 3>;
Record MovePiece(const Record& source, const Magnitudes& magnitudes);

// The records a stage writes, as the next stage sees them: each one as its line (WriteRecord)
// reads back by ReadRecords, the G of the record before filling an empty G. A record whose
// fields are whole and hold no word letter reads back as itself (but for the modal G); any
// other is written out and read back.
class RecordReadBack {
public:
    // False when the record's line would read as a trace line (it then gives no record).
    bool Next(const Record& written, Record& read);
    // The same without a copy where none is needed: `written` itself when it reads back as
    // itself, else `read` filled as by Next; nullptr for a trace line.
    const Record* Pass(const Record& written, Record& read);
    // Whether every piece of a split move of `source` (MovePiece) reads back as itself, G
    // included; the G then becomes the modal one, as Pass does.
    bool PassPiecesOf(const Record& source);

private:
    Field<2> lastG_;
    std::string line_;
};

// A run of equal pieces of a split move: `count` pieces of the same magnitudes.
struct PieceRun {
    Magnitudes magnitudes;
    std::uint32_t count = 0;
};

// Calls take(piece) for every piece of `runs` in order: MovePiece(source, run.magnitudes),
// run.count times, for each run.
template <class Take>
void ForEachPiece(const Record& source, std::span<const PieceRun> runs, Take take) {
    for (const PieceRun& run : runs) {
        const Record piece = MovePiece(source, run.magnitudes);
        for (std::uint32_t i = 0; i < run.count; ++i) take(piece);
    }
}

// Takes the records of a stage one by one, as the next stage reads them.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual void Take(const Record& r) = 0;
    // Pieces of a split move that read back as themselves, in runs: MovePiece(source,
    // run.magnitudes), run.count times, for each run.
    virtual void TakePieces(const Record& source, std::span<const PieceRun> runs);
};

// What a stage writes: its records go on to `next` as they read back, and the text of the
// intermediate file (records and trace lines, as written) goes to `text` when one is kept.
class StageOutput {
public:
    explicit StageOutput(std::string* text, RecordSink* next = nullptr) : text_(text), next_(next) {}

    void Put(const Record& r) {
        if (text_) WriteRecord(r, *text_);
        if (next_)
            if (const Record* read = readBack_.Pass(r, read_)) next_->Take(*read);
    }
    // Pieces of a split move in runs (as RecordSink::TakePieces takes them), formed only where
    // needed.
    void PutPieces(const Record& source, std::span<const PieceRun> runs) {
        if (!text_ && next_ && readBack_.PassPiecesOf(source)) {
            next_->TakePieces(source, runs);
        } else {
            ForEachPiece(source, runs, [this](const Record& piece) { Put(piece); });
        }
    }
    // An empty line: a record with no word but the modal G.
    void PutEmptyLine() {
        static const Record kEmpty;
        Put(kEmpty);
    }
    // The text kept, or nullptr: trace lines are written only there.
    std::string* Text() const { return text_; }

private:
    std::string* text_;
    RecordSink* next_;
    RecordReadBack readBack_;
    Record read_;
};

// The value of a coordinate's text: leading blanks, a sign, digits up to the first other
// character; no digits gives 0.
std::int32_t CoordValue(std::string_view text);
inline std::int32_t CoordValue(const Coord& c) { return c.value(); }
inline std::uint32_t AbsCoord(const Coord& c) {
    const std::int32_t v = c.value();
    return static_cast<std::uint32_t>(v < 0 ? -static_cast<std::int64_t>(v) : v);
}
// A coordinate's sign character "-" marks a negative move; anything else a positive one.
inline bool IsNegative(const Coord& c) { return c.front() == '-'; }

// A coordinate written by the import's stages: the template "+000000" with the source field's
// sign ("-" or "+") and `magnitude` right-aligned; an empty source field gives an empty field.
// A magnitude above 999999 (only from an unsigned seven-digit source) is written as its seven
// digits alone.
Coord MakeCoord(const Coord& source, std::uint32_t magnitude);

// Decimal text of an integer, for the trace lines.
void AppendNumber(std::string& out, std::int64_t v);

// "Input: X=<x>  Y=<y>  Z=<z>\r\n" with the source record's fields as text.
void AppendInputTrace(const Record& source, std::string& out);

}  // namespace vektrum::inline core::iso
