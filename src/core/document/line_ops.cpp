#include "core/document/line_ops.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/formats/line_ends.h"
#include "core/formats/line_sink.h"
#include "core/formats/program_text.h"
#include "core/formats/program_text_detail.h"

namespace vektrum::inline core::inline document {
namespace {

constexpr std::size_t kNoPos = std::string_view::npos;

// Offset of the first LF at or after `from`, or npos.
std::size_t FindLf(std::string_view text, std::size_t from) {
    if (from >= text.size()) return kNoPos;
    const void* p = std::memchr(text.data() + from, '\n', text.size() - from);
    return p ? static_cast<std::size_t>(static_cast<const char*>(p) - text.data()) : kNoPos;
}

// The end of the line starting at `start`: one past its LF, or the end of the text.
std::size_t LineEndWithLf(std::string_view text, std::size_t start) {
    const std::size_t lf = FindLf(text, start);
    return lf == kNoPos ? text.size() : lf + 1;
}

std::size_t AfterFirstLf(std::string_view text) {
    const std::size_t lf = FindLf(text, 0);
    return lf == kNoPos ? text.size() : lf + 1;
}

}  // namespace

std::size_t TargetLineStart(std::string_view text, Caret caret) {
    const std::size_t n = text.size();
    const std::size_t c = std::min(caret.offset, n);
    std::size_t start;
    if (c == n) {
        const std::size_t lf = n == 0 ? kNoPos : text.rfind('\n');
        start = lf == kNoPos ? 0 : lf + 1;
    } else if (text[c] == '\n') {
        start = c + 1;
    } else {
        const std::size_t lf = c == 0 ? kNoPos : text.rfind('\n', c - 1);
        start = lf == kNoPos ? 0 : lf + 1;
    }
    // The header line is never the target.
    return start == 0 ? AfterFirstLf(text) : start;
}

std::size_t InsertPosition(std::string_view text, Caret caret) {
    return caret.offset >= text.size() ? text.size() : TargetLineStart(text, caret);
}

bool HasBlockLines(std::string_view text) {
    const std::size_t first = FindLf(text, 0);
    return first != kNoPos && FindLf(text, first + 1) != kNoPos;
}

namespace {

// True when none of the 8 bytes at p is a LF or a CR.
bool NoLineEndIn8(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    auto hasZeroByte = [](std::uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
    return !hasZeroByte(w ^ (ones * '\n')) && !hasZeroByte(w ^ (ones * '\r'));
}

// The running count in the eight number columns: decimal, left-aligned, blank-padded; past
// eight digits the first eight are kept.
class NumberText {
public:
    // Counting on after `count` (below 99,999,999).
    explicit NumberText(std::size_t count = 0) : count_(count), counted_(count) {}
    const char* Next() {
        ++count_;
        if (count_ < kCounted) {
            counted_.Next();
            return counted_.Text();
        }
        char digits[24];
        std::size_t len = 0;
        for (std::size_t v = count_; v != 0; v /= 10) digits[len++] = static_cast<char>('0' + v % 10);
        std::reverse(digits, digits + len);
        len = std::min(len, col::kNumberWidth);
        std::memcpy(text_, digits, len);
        std::memset(text_ + len, ' ', col::kNumberWidth - len);
        return text_;
    }

private:
    static constexpr std::size_t kCounted = 100'000'000;  // below it the numbers count up in place
    std::size_t count_;
    detail::BlockNumbers counted_;
    char text_[col::kNumberWidth];
};

// Where renumbering stands at a LF: the LF before it and the count so far.
struct NumberingState {
    std::size_t lf = 0;    // a LF, or the text's size for the start of the text
    std::size_t prev = 0;  // the LF before it (0 at the start)
    std::size_t count = 0;
};

// Calls visit(offset, number) for every line after the first that has room for the eight
// number columns: `number` is what renumbering writes at `offset`, nullptr for a line it
// leaves alone (the line before it is too short).
// Starts at the first LF, or from `at` (the lines before its LF are not visited).
template <class Visit>
void ForEachNumberedLine(std::string_view view, Visit visit,
                         std::optional<NumberingState> at = std::nullopt) {
    const char* d = view.data();
    const std::size_t n = view.size();
    const bool wide = detail::WideCompares();
    NumberText number(at ? at->count : 0);
    std::size_t prev = at ? at->prev : 0;
    for (std::size_t i = at ? at->lf : detail::NextLf(d, 0, n, wide); i != n;
         i = detail::NextLf(d, i + 1, n, wide)) {
        // The line after this LF has room unless its line end comes within the eight columns.
        const std::size_t from = i + 1;
        const bool room = from + col::kNumberWidth <= n && NoLineEndIn8(d + from);
        if (room && i - prev > 10)
            visit(from, number.Next());
        else if (room)
            visit(from, static_cast<const char*>(nullptr));
        prev = i;
    }
}

}  // namespace

namespace {

// What a renumbering pass did: whether it wrote a byte, and whether it passed a line it leaves
// alone (after a line too short to count).
struct Renumbered {
    bool changed = false;
    bool leftAlone = false;
};

Renumbered Renumber(std::string& text, std::optional<NumberingState> at) {
    Renumbered r;
    char* data = text.data();
    ForEachNumberedLine(
        text,
        [&](std::size_t offset, const char* number) {
            if (!number) {
                r.leftAlone = true;
            } else if (std::memcmp(data + offset, number, col::kNumberWidth) != 0) {
                std::memcpy(data + offset, number, col::kNumberWidth);
                r.changed = true;
            }
        },
        at);
    return r;
}

Renumbered RenumberFrom(std::string& text, std::size_t offset) {
    // The last LF before `offset` ends a block line whose number is the count so far, when the
    // line before that one is longer than 10 characters (as every line before it is).
    const std::string_view view(text);
    const std::size_t lf = offset == 0 ? kNoPos : view.rfind('\n', offset - 1);
    const std::size_t prev = lf == kNoPos || lf == 0 ? kNoPos : view.rfind('\n', lf - 1);
    constexpr std::size_t kMostCounted = 99'999'999;
    if (prev != kNoPos && lf - prev > 10 && view.size() / 11 < kMostCounted) {
        const std::optional<std::size_t> count = BlockNumber(view.substr(prev + 1, lf - prev - 1));
        if (count && *count != 0 && *count < kMostCounted)
            return Renumber(text, NumberingState{lf, prev, *count});
    }
    return Renumber(text, std::nullopt);
}

}  // namespace

bool RenumberColumns(std::string& text) { return Renumber(text, std::nullopt).changed; }

bool RenumberColumnsFrom(std::string& text, std::size_t offset) { return RenumberFrom(text, offset).changed; }

std::vector<NumberColumns> NumberingDifferences(std::string_view text) {
    std::vector<NumberColumns> out;
    ForEachNumberedLine(text, [&](std::size_t at, const char* number) {
        // A line renumbering leaves alone now may be numbered once a line before it changes.
        if (!number || std::memcmp(text.data() + at, number, col::kNumberWidth) != 0) {
            NumberColumns n;
            n.offset = at;
            std::memcpy(n.bytes, text.data() + at, col::kNumberWidth);
            out.push_back(n);
        }
    });
    const std::size_t last = text.rfind('\n');
    const std::size_t tail = last == std::string_view::npos ? text.size() : last + 1;
    if (last != std::string_view::npos && (out.empty() || out.back().offset != tail) && tail < text.size()) {
        NumberColumns n;
        n.offset = tail;
        n.length = std::min(col::kNumberWidth, text.size() - tail);
        std::memcpy(n.bytes, text.data() + tail, n.length);
        out.push_back(n);
    }
    return out;
}

namespace {

// Renumbers the whole text, or from `from` on when the lines before it are numbered clean, and
// cuts off a last line without line end.
LineEditResult RenumberAndCut(std::string& text, Caret caret, std::optional<std::size_t> from) {
    const Renumbered n = from ? RenumberFrom(text, *from) : Renumber(text, std::nullopt);
    bool changed = n.changed;
    LineEditResult r;
    // Every numbered line now stands as renumbering numbers it; clean unless a line was left
    // alone (a cut-off last line may have been that one: then clean goes unclaimed).
    r.clean = !n.leftAlone;
    // A last line without line end is dropped.
    const std::size_t last = text.empty() ? kNoPos : text.rfind('\n');
    const std::size_t keep = last == kNoPos ? 0 : last + 1;
    if (keep < text.size()) {
        r.dropped = text.substr(keep);
        text.resize(keep);
        changed = true;
    }
    r.caret = Caret{std::min(caret.offset, text.size())};
    r.changed = changed;
    return r;
}

}  // namespace

LineEditResult RenumberLines(std::string& text, Caret caret) {
    return RenumberAndCut(text, caret, std::nullopt);
}

namespace {

// Replaces [from, from + count) with `with`, renumbers, and reports both. The lines before
// `from` stay as they are: in a text numbered clean, renumbering starts there.
LineEditResult EditAndRenumber(std::string& text, std::size_t from, std::size_t count, std::string_view with,
                               std::size_t caretAfter, Numbering before) {
    TextEdit edit{from, text.substr(from, count), std::string(with)};
    const bool same = edit.removed == edit.inserted;
    if (with.size() > count) detail::GrowLarge(text, with.size() - count);
    text.replace(from, count, with);
    LineEditResult r = RenumberAndCut(text, Caret{caretAfter},
                                      before.clean ? std::optional<std::size_t>(from) : std::nullopt);
    r.changed = r.changed || !same;
    r.edit = std::move(edit);
    return r;
}

}  // namespace

LineEditResult InsertLine(std::string& text, Caret caret, std::string_view line, Numbering before) {
    const std::size_t at = InsertPosition(text, caret);
    return EditAndRenumber(text, at, 0, line, at + line.size(), before);
}

LineEditResult ReplaceLine(std::string& text, Caret caret, std::string_view line, Numbering before) {
    const std::size_t start = TargetLineStart(text, caret);
    const std::size_t end = LineEndWithLf(text, start);
    // Columns before the target line's line end.
    std::size_t content = end;
    if (content > start && text[content - 1] == '\n') --content;
    if (content > start && text[content - 1] == '\r') --content;
    std::size_t from = start + col::kNumberWidth;
    std::string_view with =
        line.size() > col::kNumberWidth ? line.substr(col::kNumberWidth) : std::string_view{};
    if (content - start < col::kNumberWidth) {
        // No block number columns to keep: the whole line takes the target line's place.
        from = start;
        with = line;
    }
    return EditAndRenumber(text, from, end - from, with, from + with.size(), before);
}

LineEditResult DeleteLines(std::string& text, Caret from, Caret to, Numbering before) {
    if (to.offset < from.offset) std::swap(from, to);
    const std::size_t start = TargetLineStart(text, from);
    const std::size_t last = std::min(to.offset, text.size());
    std::size_t end;
    if (to.offset != from.offset && last > start && text[last - 1] == '\n')
        end = last;  // a selection ending at the start of a line leaves that line alone
    else
        end = std::max(start, LineEndWithLf(text, TargetLineStart(text, Caret{last})));
    return EditAndRenumber(text, start, end - start, {}, start, before);
}

LineEditResult DeleteLine(std::string& text, Caret caret, Numbering before) {
    return DeleteLines(text, caret, caret, before);
}

std::string ExtractLine(std::string_view text, Caret caret) {
    if (!HasBlockLines(text)) return std::string(kDefaultBlockLine);
    const std::size_t start = TargetLineStart(text, caret);
    std::size_t end = LineEndWithLf(text, start);
    if (end > start && text[end - 1] == '\n') --end;
    if (end > start && text[end - 1] == '\r') --end;
    constexpr std::size_t kMaxLine = 99;  // the panel's buffer of 100 characters
    return std::string(text.substr(start, std::min(end - start, kMaxLine)));
}

std::optional<std::size_t> BlockNumber(std::string_view line) {
    if (line.size() < col::kNumberWidth) return std::nullopt;
    std::size_t value = 0, digits = 0;
    while (digits < col::kNumberWidth && line[digits] >= '0' && line[digits] <= '9')
        value = value * 10 + static_cast<std::size_t>(line[digits++] - '0');
    if (digits == 0) return std::nullopt;
    for (std::size_t i = digits; i < col::kNumberWidth; ++i)
        if (line[i] != ' ') return std::nullopt;
    return value;
}

std::optional<std::size_t> BlockLineStart(std::string_view text, std::size_t number) {
    for (std::size_t lf = FindLf(text, 0); lf != kNoPos; lf = FindLf(text, lf + 1)) {
        const std::size_t start = lf + 1;
        const std::size_t end = std::min(text.size(), start + col::kNumberWidth);
        if (BlockNumber(text.substr(start, end - start)) == number) return start;
    }
    return std::nullopt;
}

}  // namespace vektrum::inline core::inline document
