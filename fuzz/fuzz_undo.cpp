// Any text and any run of line operations, sign changes, undos and redos: undoing every step
// gives back each earlier text byte for byte, and redoing them gives the later ones; a line
// index updated over each step's changed span holds the lines of one built afresh. A line
// operation told by the stack that the text is numbered clean gives the text it gives when
// told nothing, and every claim of a clean numbering holds.
//
// Input: the text, a 0xFF byte, then one operation per two bytes (kind, caret as a share of
// the text's length).
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/line_ops.h"
#include "core/document/sign_change.h"
#include "core/document/undo_stack.h"
#include "core/formats/program_text.h"
#include "core/formats/text_lines.h"

using namespace vektrum;

namespace {

// Brings `lines` up to `text` over the step's span (the whole text when it has none) and
// holds it to a fresh index.
void Follow(TextLines& lines, const std::string& text, const std::optional<LineSpan>& span) {
    if (span)
        lines.Update(text, span->offset, span->oldLength, span->newLength);
    else
        lines.Rebuild(text);
    const TextLines fresh(text);
    if (lines.lineCount() != fresh.lineCount() || lines.widestLine() < fresh.widestLine()) std::abort();
    for (std::size_t i = 0; i < fresh.lineCount(); ++i)
        if (lines.LineStart(i) != fresh.LineStart(i)) std::abort();
}

void Check(bool ok) {
    if (!ok) std::abort();
}

// Runs a line operation as the stack asks, against the same operation on a copy told nothing.
template <class Op>
LineEditResult Checked(std::string& text, Numbering numbering, Op op) {
    if (numbering.clean) Check(NumberingDifferences(text).empty());
    std::string plain = text;
    const LineEditResult told = op(plain, Numbering{});
    LineEditResult r = op(text, numbering);
    Check(text == plain && r.changed == told.changed && r.caret == told.caret);
    if (r.clean) Check(NumberingDifferences(text).empty());
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = in.find('\xFF');
    std::string text(in.substr(0, cut));
    const std::string_view ops = cut == std::string_view::npos ? std::string_view{} : in.substr(cut + 1);
    const std::string line = std::string(kDefaultBlockLine) + "\r\n";

    UndoStack undo;
    TextLines lines(text);
    // Every text the steps lead through; seen[done] is the text now.
    std::vector<std::string> seen{text};
    std::size_t done = 0;
    for (std::size_t i = 0; i + 1 < ops.size() && i < 64; i += 2) {
        const auto kind = static_cast<unsigned char>(ops[i]) % 7;
        const Caret at{text.size() * static_cast<unsigned char>(ops[i + 1]) / 255};
        const Caret other{text.size() - at.offset};
        if (kind >= 5) {
            const bool back = kind == 5;
            const UndoStep* step = back ? undo.NextUndo() : undo.NextRedo();
            if (!step) continue;
            const std::optional<LineSpan> span = step->Span(back);
            Check(back ? undo.Undo(text).has_value() : undo.Redo(text).has_value());
            done = back ? done - 1 : done + 1;
            Check(text == seen[done]);
            Follow(lines, text, span);
            continue;
        }
        switch (kind) {
            case 0:
                undo.RunLineOp(text, at, [&](std::string& t, Numbering n) {
                    return Checked(t, n,
                                   [&](std::string& x, Numbering m) { return InsertLine(x, at, line, m); });
                });
                break;
            case 1:
                undo.RunLineOp(text, at, [&](std::string& t, Numbering n) {
                    return Checked(t, n,
                                   [&](std::string& x, Numbering m) { return ReplaceLine(x, at, line, m); });
                });
                break;
            case 2:
                undo.RunLineOp(text, at, [&](std::string& t, Numbering n) {
                    return Checked(t, n, [&](std::string& x, Numbering m) { return DeleteLine(x, at, m); });
                });
                break;
            case 3:
                undo.RunLineOp(text, at, [&](std::string& t, Numbering n) {
                    return Checked(t, n,
                                   [&](std::string& x, Numbering m) { return DeleteLines(x, at, other, m); });
                });
                break;
            default:
                undo.RunWholeEdit(text, at, [&](std::string& t) {
                    return ChangeSigns(t, SignFlags{true, at.offset % 2 == 0, true, true, true},
                                       AxisSet::Five);
                });
                break;
        }
        if (text != seen[done]) {
            // A new step: the undone ones after it are gone.
            Check(!undo.CanRedo());
            seen.resize(done + 1);
            seen.push_back(text);
            ++done;
            Follow(lines, text, undo.NextUndo()->Span(false));
        }
    }
    // Back to the first text and forward to the last one seen.
    for (std::size_t i = done; i > 0; --i) {
        const std::optional<LineSpan> span = undo.NextUndo()->Span(true);
        Check(undo.Undo(text) && text == seen[i - 1]);
        Follow(lines, text, span);
    }
    Check(!undo.Undo(text));
    for (std::size_t i = 1; i < seen.size(); ++i) {
        const std::optional<LineSpan> span = undo.NextRedo()->Span(false);
        Check(undo.Redo(text) && text == seen[i]);
        Follow(lines, text, span);
    }
    Check(!undo.Redo(text));
    return 0;
}
