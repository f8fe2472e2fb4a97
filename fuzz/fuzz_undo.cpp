// Any text and any run of line operations and sign changes: undoing every step gives back
// each earlier text byte for byte, and redoing them gives the later ones; a line index updated
// over each step's changed span holds the lines of one built afresh.
//
// Input: the text, a 0xFF byte, then one operation per two bytes (kind, caret as a share of
// the text's length).
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = in.find('\xFF');
    std::string text(in.substr(0, cut));
    const std::string_view ops = cut == std::string_view::npos ? std::string_view{} : in.substr(cut + 1);
    const std::string line = std::string(kDefaultBlockLine) + "\r\n";

    UndoStack undo;
    TextLines lines(text);
    std::vector<std::string> seen{text};
    for (std::size_t i = 0; i + 1 < ops.size() && i < 64; i += 2) {
        const auto kind = static_cast<unsigned char>(ops[i]) % 5;
        const Caret at{text.size() * static_cast<unsigned char>(ops[i + 1]) / 255};
        const Caret other{text.size() - at.offset};
        const std::size_t steps = undo.StepCount();
        switch (kind) {
            case 0:
                undo.RunLineOp(text, at, [&](std::string& t) { return InsertLine(t, at, line); });
                break;
            case 1:
                undo.RunLineOp(text, at, [&](std::string& t) { return ReplaceLine(t, at, line); });
                break;
            case 2:
                undo.RunLineOp(text, at, [&](std::string& t) { return DeleteLine(t, at); });
                break;
            case 3:
                undo.RunLineOp(text, at, [&](std::string& t) { return DeleteLines(t, at, other); });
                break;
            default:
                undo.RunWholeEdit(text, at, [&](std::string& t) {
                    return ChangeSigns(t, SignFlags{true, at.offset % 2 == 0, true, true, true},
                                       AxisSet::Five);
                });
                break;
        }
        if (undo.StepCount() > steps) {
            seen.push_back(text);
            Follow(lines, text, undo.NextUndo()->Span(false));
        }
    }
    if (undo.StepCount() != seen.size() - 1) std::abort();
    for (std::size_t i = seen.size() - 1; i > 0; --i) {
        const std::optional<LineSpan> span = undo.NextUndo()->Span(true);
        if (!undo.Undo(text) || text != seen[i - 1]) std::abort();
        Follow(lines, text, span);
    }
    for (std::size_t i = 1; i < seen.size(); ++i) {
        const std::optional<LineSpan> span = undo.NextRedo()->Span(false);
        if (!undo.Redo(text) || text != seen[i]) std::abort();
        Follow(lines, text, span);
    }
    return 0;
}
