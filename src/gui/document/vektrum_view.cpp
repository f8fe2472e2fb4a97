/*
 * Shows a document's text as lines and converts between the view's (line, column) positions and
 * the byte offsets that the document's edits use. lines_ mirrors doc_->Text(). It is built once in
 * the constructor, then on each textChanged it is either patched over the changed span or rebuilt,
 * and it is handed to the base widget as its source. Line operations go through RunLineOp, which
 * reads the selection start, has the document apply the edit, and then restores the caret, the top
 * line and caret visibility. Undo, redo and the sign change likewise turn an offset back into a
 * caret position.
 */
#include "gui/document/vektrum_view.h"

#include <QMenu>
#include <QMouseEvent>
#include <algorithm>

#include "core/document/line_ops.h"
#include "core/document/sign_change.h"
#include "gui/document/vektrum_doc.h"
#include "gui/widgets/prompts.h"

namespace vektrum::inline gui::inline document {

// Clamps twice. A line past the end becomes the last line, and a column past the line's characters
// stops at CharsEnd of that line, so the result never lands inside the following line.
std::size_t CVektrumView::Offset(LinePos pos) const {
    const std::size_t line = std::min(pos.line, lines_.lineCount() - 1);
    return std::min(lines_.LineStart(line) + pos.column, lines_.CharsEnd(line));
}

// The reverse of Offset. The offset is first limited to the text length, and an offset past
// CharsEnd of its line is pulled back to it, so the column never exceeds the line's characters.
LinePos CVektrumView::Position(std::size_t offset) const {
    offset = std::min(offset, lines_.Text().size());
    const std::size_t line = lines_.LineOf(offset);
    return LinePos{line, std::min(offset, lines_.CharsEnd(line)) - lines_.LineStart(line)};
}

CVektrumView::CVektrumView(CVektrumDoc* doc, Prompts& prompts, QWidget* parent)
    : LineViewWidget(parent), doc_(doc), prompts_(prompts) {
    // lines_ has to hold the text before SetSource gives it to the base widget.
    lines_.Rebuild(doc_->Text());
    SetSource(&lines_);
    // From here on, every change of the document's text reaches lines_ through OnTextChanged.
    connect(doc_, &CVektrumDoc::textChanged, this, &CVektrumView::OnTextChanged);
}

void CVektrumView::OnTextChanged() {
    // When the document reports the span of its last change, only that span is patched (oldLength
    // bytes at offset replaced by newLength); with no span the whole line index is rebuilt.
    if (const std::optional<LineSpan>& span = doc_->LastSpan())
        lines_.Update(doc_->Text(), span->offset, span->oldLength, span->newLength);
    else
        lines_.Rebuild(doc_->Text());
    // The base widget is told only after lines_ is current again.
    SourceChanged();
}

void CVektrumView::SetCaretOffset(std::size_t offset) { SetCaret(Position(offset)); }

template <class Op>
void CVektrumView::RunLineOp(Op op) {
    // The top line and the selection start are read before the edit, while they still refer to the
    // old text.
    const std::size_t firstVisible = FirstVisibleLine();
    const vektrum::Caret at{SelectionStartOffset()};
    const LineEditResult r =
        doc_->EditLines(at, [&](std::string& text, vektrum::Numbering n) { return op(text, at, n); });
    // r.caret is where the operation wants the caret, as a byte offset.
    SetCaretOffset(r.caret.offset);
    // The old top line comes back first, so EnsureCaretVisible scrolls further only when the caret
    // would otherwise be off screen.
    ScrollToLine(firstVisible);
    EnsureCaretVisible();
}

void CVektrumView::Undo() { ShowStep(doc_->Undo()); }
void CVektrumView::Redo() { ShowStep(doc_->Redo()); }

void CVektrumView::ShowStep(std::optional<vektrum::Caret> caret) {
    // No caret means there was no step to undo or redo, and the view stays as it is.
    if (!caret) return;
    SetCaretOffset(caret->offset);
    EnsureCaretVisible();
}

bool CVektrumView::HasBlockLines() const { return vektrum::HasBlockLines(doc_->Text()); }

void CVektrumView::InsertLine(std::string_view line) {
    RunLineOp([line](std::string& t, vektrum::Caret c, vektrum::Numbering n) {
        return vektrum::InsertLine(t, c, line, n);
    });
}

void CVektrumView::ReplaceLine(std::string_view line) {
    RunLineOp([line](std::string& t, vektrum::Caret c, vektrum::Numbering n) {
        return vektrum::ReplaceLine(t, c, line, n);
    });
}

void CVektrumView::DeleteLine() {
    // Every line the selection touches goes, in one step.
    const vektrum::Caret end{Offset(SelectionEnd())};
    RunLineOp([end](std::string& t, vektrum::Caret c, vektrum::Numbering n) {
        return vektrum::DeleteLines(t, c, end, n);
    });
}

std::string CVektrumView::ExtractLine() const {
    // Reads the document's text only and does not edit it.
    return vektrum::ExtractLine(doc_->Text(), vektrum::Caret{SelectionStartOffset()});
}

void CVektrumView::ShowTextPage() {
    // Does nothing until the document window has set the callback.
    if (showPage_) showPage_();
}

void CVektrumView::mouseDoubleClickEvent(QMouseEvent* e) {
    // Any other button keeps the base widget's behaviour.
    if (e->button() != Qt::LeftButton) return LineViewWidget::mouseDoubleClickEvent(e);
    SetCaret(PosAt(e->position().toPoint()));
    // The header line is no block: nothing to extract.
    if (Caret().line > 0 && Caret().line + 1 < lines_.lineCount() && extract_) extract_();
}

void CVektrumView::AddContextActions(QMenu* menu) {
    menu->addSeparator();
    QAction* extract = menu->addAction(QStringLiteral("&Извлечь"));
    // The action is disabled while no callback is set, and the lambda checks again when it fires.
    extract->setEnabled(static_cast<bool>(extract_));
    connect(extract, &QAction::triggered, this, [this] {
        if (extract_) extract_();
    });
    QAction* remove = menu->addAction(QStringLiteral("&Удалить"));
    // Removes every line the selection touches, through DeleteLine.
    connect(remove, &QAction::triggered, this, [this] { DeleteLine(); });
}

void CVektrumView::FocusTextView() { setFocus(Qt::OtherFocusReason); }

void CVektrumView::ChangeSigns() {
    const auto flags = prompts_.AskSigns(window());
    // No flags means the question was cancelled, and nothing changes.
    if (!flags) return;
    // Without a panel, all three axes are used.
    const AxisSet axes = panel_ ? panel_->Axes() : AxisSet::Three;
    const std::size_t firstVisible = FirstVisibleLine();
    // The caret is kept as a byte offset and restored as one after the edit.
    const std::size_t caret = CaretOffset();
    doc_->EditText([&](std::string& text) { return vektrum::ChangeSigns(text, *flags, axes); },
                   vektrum::Caret{caret});
    // Position clamps the offset if the text got shorter.
    SetCaretOffset(caret);
    ScrollToLine(firstVisible);
}

}  // namespace vektrum::inline gui::inline document
