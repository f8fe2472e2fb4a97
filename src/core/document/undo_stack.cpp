#include "core/document/undo_stack.h"

#include <cstring>

#include "core/formats/line_sink.h"

namespace vektrum::inline core::inline document {
namespace {

void PutNumber(std::string& out, std::size_t v) {
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

std::size_t GetNumber(const std::string& in, std::size_t& at) {
    std::size_t v = 0;
    for (int shift = 0; at < in.size(); shift += 7) {
        const auto b = static_cast<unsigned char>(in[at++]);
        v |= static_cast<std::size_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
    }
    return v;
}

// The runs where `before` and `after` (both `n` bytes long) differ; the first skip starts at
// `base`.
std::string EncodeRuns(const char* before, const char* after, std::size_t n, std::size_t base) {
    std::string out;
    std::size_t prevEnd = 0;
    std::size_t skipBase = base;
    for (std::size_t i = 0; i < n;) {
        if (before[i] == after[i]) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && before[j] != after[j]) ++j;
        PutNumber(out, skipBase + i - prevEnd);
        PutNumber(out, j - i);
        out.append(before + i, j - i);
        out.append(after + i, j - i);
        skipBase = 0;
        prevEnd = j;
        i = j;
    }
    return out;
}

// Writes the old (`undo`) or the new bytes of every run into `text`.
void ApplyRuns(std::string& text, const std::string& runs, bool undo) {
    std::size_t at = 0, pos = 0;
    while (at < runs.size()) {
        pos += GetNumber(runs, at);
        const std::size_t len = GetNumber(runs, at);
        std::memcpy(text.data() + pos, runs.data() + at + (undo ? 0 : len), len);
        at += 2 * len;
        pos += len;
    }
}

// One past the first LF, or npos.
std::size_t FirstLineEnd(const std::string& text) {
    const std::size_t lf = text.find('\n');
    return lf == std::string::npos ? lf : lf + 1;
}

}  // namespace

std::size_t UndoStep::Bytes() const {
    return sizeof(UndoStep) + runs.capacity() + edit.removed.capacity() + edit.inserted.capacity() +
           numbers.capacity() * sizeof(NumberColumns) + dropped.capacity();
}

std::optional<LineSpan> UndoStep::Span(bool undo) const {
    // Renumbering writes digits and blanks only; runs and a cut-off last line may move lines.
    if (!runs.empty() || !dropped.empty()) return std::nullopt;
    if (undo) return LineSpan{edit.offset, edit.inserted.size(), edit.removed.size()};
    return LineSpan{edit.offset, edit.removed.size(), edit.inserted.size()};
}

LineEditResult UndoStack::RunLineOp(std::string& text, Caret before,
                                    const std::function<LineEditResult(std::string&, Numbering)>& op) {
    // A text the stack left numbered clean has no differences to keep; any other is looked at.
    std::vector<NumberColumns> numbers;
    if (!clean_) numbers = NumberingDifferences(text);
    const Numbering numbering{numbers.empty()};
    LineEditResult r = op(text, numbering);
    if (!r.changed) {
        clean_ = numbering.clean;
        return r;
    }
    clean_ = r.clean;
    UndoStep s;
    s.cleanAfter = r.clean;
    s.before = before;
    s.after = r.caret;
    s.edit = std::move(r.edit);
    s.renumbered = true;
    s.numbers = std::move(numbers);
    s.numbers.shrink_to_fit();
    s.dropped = std::move(r.dropped);
    r.edit = {};
    r.dropped.clear();
    Push(std::move(s));
    return r;
}

bool UndoStack::RunWholeEdit(std::string& text, Caret caret, const std::function<bool(std::string&)>& edit) {
    // The text as it was, to compare with: a copy into huge pages, as fresh small ones cost
    // a fault every 4 KiB.
    std::string old;
    detail::ReserveLarge(old, text.size());
    old.append(text);
    if (!edit(text) || text == old) return false;
    clean_ = false;
    UndoStep s;
    s.before = s.after = caret;
    const std::size_t h0 = FirstLineEnd(old), h1 = FirstLineEnd(text);
    if (h0 != std::string::npos && h1 != std::string::npos && text.size() - h1 <= old.size() - h0) {
        // First line replaced, the lines after it changed in place, a last line cut off.
        const std::size_t middle = text.size() - h1;
        s.dropped = old.substr(h0 + middle);
        if (old.compare(0, h0, text, 0, h1) != 0) s.edit = {0, old.substr(0, h0), text.substr(0, h1)};
        s.runs = EncodeRuns(old.data() + h0, text.data() + h1, middle, h0);
        s.runs.shrink_to_fit();
    } else {
        s.edit = {0, std::move(old), text};  // any other change: the texts themselves
    }
    Push(std::move(s));
    return true;
}

std::optional<Caret> UndoStack::Undo(std::string& text) {
    if (!CanUndo()) return std::nullopt;
    const UndoStep& s = steps_[--done_];
    const std::size_t removed = s.edit.removed.size(), inserted = s.edit.inserted.size();
    detail::GrowLarge(text, s.dropped.size() + (removed > inserted ? removed - inserted : 0));
    text += s.dropped;
    text.replace(s.edit.offset, s.edit.inserted.size(), s.edit.removed);
    if (s.renumbered) {
        // The lines before the replacement stand as renumbering left them after the step.
        if (s.numbers.empty())
            RenumberColumnsFrom(text, s.edit.offset);
        else
            RenumberColumns(text);
        for (const NumberColumns& n : s.numbers) std::memcpy(text.data() + n.offset, n.bytes, n.length);
    }
    ApplyRuns(text, s.runs, true);
    // Back at the text before the step: clean when it had no differences to keep.
    clean_ = s.renumbered && s.numbers.empty();
    return s.before;
}

std::optional<Caret> UndoStack::Redo(std::string& text) {
    if (!CanRedo()) return std::nullopt;
    const UndoStep& s = steps_[done_++];
    const std::size_t removed = s.edit.removed.size(), inserted = s.edit.inserted.size();
    if (inserted > removed) detail::GrowLarge(text, inserted - removed);
    ApplyRuns(text, s.runs, false);
    text.replace(s.edit.offset, s.edit.removed.size(), s.edit.inserted);
    if (s.renumbered) {
        // Numbered as renumbering numbers it before the step: the lines before the replacement are.
        if (s.numbers.empty())
            RenumberColumnsFrom(text, s.edit.offset);
        else
            RenumberColumns(text);
    }
    text.resize(text.size() - s.dropped.size());
    clean_ = s.renumbered && s.cleanAfter;
    return s.after;
}

void UndoStack::Clear() {
    clean_ = false;
    steps_.clear();
    done_ = 0;
    saved_ = 0;
    bytes_ = 0;
}

void UndoStack::Push(UndoStep step) {
    // A new change ends the steps that could have been made again.
    while (steps_.size() > done_) {
        bytes_ -= steps_.back().Bytes();
        steps_.pop_back();
    }
    if (saved_ > static_cast<long long>(done_)) saved_ = -1;
    bytes_ += step.Bytes();
    steps_.push_back(std::move(step));
    ++done_;
    while (bytes_ > limit_ && steps_.size() > 1) {
        bytes_ -= steps_.front().Bytes();
        steps_.pop_front();
        --done_;
        saved_ = saved_ > 0 ? saved_ - 1 : -1;
    }
}

}  // namespace vektrum::inline core::inline document
