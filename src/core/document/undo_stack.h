// The changes of a program text, kept so that each can be taken back and made again.
//
// A step stores the change, never the whole text. A line operation is stored as its one
// replacement (offset, removed bytes, inserted bytes) and the fact that renumbering followed:
// renumbering is recomputed on undo and redo, so it costs no memory. Only what recomputing
// cannot give back is kept besides: the number columns of a program that was not numbered as
// renumbering numbers (once, before its first line operation) and a last line without line
// end that renumbering cut off. A change over the whole text (the sign change) is stored as
// the runs of bytes it changed, in a compact encoding.
//
// Undo and redo are linear in the size of the text, like the operations themselves. The
// steps' memory is held under a limit: the oldest steps go first.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/document/line_ops.h"

namespace vektrum::inline core::inline document {

// Where the lines of a text changed: the bytes [offset, offset + oldLength) became
// [offset, offset + newLength); before them and after them the lines are where they were
// (after them shifted by the difference). Only number columns may differ there.
struct LineSpan {
    std::size_t offset = 0;
    std::size_t oldLength = 0;
    std::size_t newLength = 0;
};

struct UndoStep {
    Caret before, after;  // the caret before the change and after it
    // Byte runs changed in place, in the text as it was before the step, applied first:
    // repeated (skip, length, old bytes, new bytes), skip and length as variable-length
    // numbers; skip counts from the end of the previous run.
    std::string runs;
    TextEdit edit;                       // then this replacement
    bool renumbered = false;             // then renumbering of the number columns
    std::vector<NumberColumns> numbers;  // number columns renumbering cannot give back
    bool cleanAfter = false;             // the text after the step is numbered clean
    std::string dropped;                 // and this last line, cut off at the end

    std::size_t Bytes() const;
    // Where its undo or its redo changes the lines; nullopt when that is not one span (the
    // whole text is to be looked at again).
    std::optional<LineSpan> Span(bool undo) const;
};

class UndoStack {
public:
    static constexpr std::size_t kDefaultLimit = std::size_t{256} << 20;
    explicit UndoStack(std::size_t limitBytes = kDefaultLimit) : limit_(limitBytes) {}

    // Runs a line operation (one replacement, then RenumberLines) on `text` and keeps it as a
    // step when it changed the text. The operation is told whether the text is numbered clean
    // (see Numbering): the stack knows it from the steps it ran, and looks only where it does
    // not. So the text must change only through the stack between its calls, or be cleared
    // with it (a text loaded anew).
    LineEditResult RunLineOp(std::string& text, Caret before,
                             const std::function<LineEditResult(std::string&, Numbering)>& op);
    // Runs an edit of the whole text that keeps the first line's end and cuts off at most a
    // last line without line end (the sign change); the caret stays where it is. True when
    // the text changed.
    bool RunWholeEdit(std::string& text, Caret caret, const std::function<bool(std::string&)>& edit);

    // The step Undo would take back and the one Redo would make (nullptr when none).
    const UndoStep* NextUndo() const { return done_ > 0 ? &steps_[done_ - 1] : nullptr; }
    const UndoStep* NextRedo() const { return done_ < steps_.size() ? &steps_[done_] : nullptr; }

    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }
    // Takes back the last step (makes the next one again); the caret to show, nullopt when
    // there was nothing to do.
    std::optional<Caret> Undo(std::string& text);
    std::optional<Caret> Redo(std::string& text);

    // The text as it is now is the saved one; AtSaved tells whether undo and redo are back there.
    void MarkSaved() { saved_ = static_cast<long long>(done_); }
    // The saved text is none of those undo and redo reach (a text changed without a step).
    void ForgetSaved() { saved_ = -1; }
    bool AtSaved() const { return saved_ == static_cast<long long>(done_); }
    // Forgets every step (a text that is loaded anew); the present text counts as saved.
    void Clear();

    std::size_t StoredBytes() const { return bytes_; }
    std::size_t StepCount() const { return steps_.size(); }

private:
    void Push(UndoStep step);

    std::deque<UndoStep> steps_;
    std::size_t done_ = 0;  // steps_[0, done_) are applied
    long long saved_ = 0;   // done_ at the saved state; -1 when it cannot come back
    std::size_t bytes_ = 0;
    std::size_t limit_;
    bool clean_ = false;  // the text as the stack left it is known to be numbered clean
};

}  // namespace vektrum::inline core::inline document
