#include "core/document/line_ops.h"

#include <algorithm>
#include <cstring>

#include "core/formats/program_text.h"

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

LineEditResult RenumberLines(std::string& text, Caret caret) {
    bool changed = false;
    const std::string_view view(text);
    std::size_t count = 0;
    std::size_t prev = 0;
    char number[24];
    for (std::size_t i = FindLf(view, 0); i != kNoPos; i = FindLf(view, i + 1)) {
        if (i - prev > 10) {
            // The line after this LF gets the next number, unless it has no room for the
            // eight number columns before its own line end.
            const std::size_t from = i + 1;
            bool room = from + col::kNumberWidth <= view.size();
            for (std::size_t j = from; room && j < from + col::kNumberWidth; ++j)
                room = view[j] != '\n' && view[j] != '\r';
            if (room) {
                ++count;
                std::size_t len = 0;
                for (std::size_t v = count; v != 0; v /= 10) number[len++] = static_cast<char>('0' + v % 10);
                std::reverse(number, number + len);
                len = std::min(len, col::kNumberWidth);
                std::memset(number + len, ' ', col::kNumberWidth - len);
                if (std::memcmp(text.data() + from, number, col::kNumberWidth) != 0) {
                    std::memcpy(text.data() + from, number, col::kNumberWidth);
                    changed = true;
                }
            }
        }
        prev = i;
    }
    // A last line without line end is dropped.
    const std::size_t last = view.empty() ? kNoPos : view.rfind('\n');
    const std::size_t keep = last == kNoPos ? 0 : last + 1;
    if (keep < text.size()) {
        text.resize(keep);
        changed = true;
    }
    return {Caret{std::min(caret.offset, text.size())}, changed};
}

LineEditResult InsertLine(std::string& text, Caret caret, std::string_view line) {
    const std::size_t at = InsertPosition(text, caret);
    text.insert(at, line);
    LineEditResult r = RenumberLines(text, Caret{at + line.size()});
    r.changed = r.changed || !line.empty();
    return r;
}

LineEditResult ReplaceLine(std::string& text, Caret caret, std::string_view line) {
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
    const bool same = std::string_view(text).substr(from, end - from) == with;
    text.replace(from, end - from, with);
    LineEditResult r = RenumberLines(text, Caret{from + with.size()});
    r.changed = r.changed || !same;
    return r;
}

LineEditResult DeleteLine(std::string& text, Caret caret) {
    const std::size_t start = TargetLineStart(text, caret);
    const std::size_t end = LineEndWithLf(text, start);
    text.erase(start, end - start);
    LineEditResult r = RenumberLines(text, Caret{start});
    r.changed = r.changed || end > start;
    return r;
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

}  // namespace vektrum::core::document
