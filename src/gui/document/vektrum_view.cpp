#include "gui/document/vektrum_view.h"

#include <algorithm>

#include "core/document/line_ops.h"
#include "core/document/sign_change.h"
#include "gui/document/vektrum_doc.h"
#include "gui/widgets/prompts.h"

namespace vektrum::inline gui::inline document {

std::size_t CVektrumView::Offset(LinePos pos) const {
    const std::size_t line = std::min(pos.line, lines_.lineCount() - 1);
    return std::min(lines_.LineStart(line) + pos.column, lines_.CharsEnd(line));
}

LinePos CVektrumView::Position(std::size_t offset) const {
    offset = std::min(offset, lines_.Text().size());
    const std::size_t line = lines_.LineOf(offset);
    return LinePos{line, std::min(offset, lines_.CharsEnd(line)) - lines_.LineStart(line)};
}

CVektrumView::CVektrumView(CVektrumDoc* doc, Prompts& prompts, QWidget* parent)
    : LineViewWidget(parent), doc_(doc), prompts_(prompts) {
    lines_.Rebuild(doc_->Text());
    SetSource(&lines_);
    connect(doc_, &CVektrumDoc::textChanged, this, &CVektrumView::OnTextChanged);
}

void CVektrumView::OnTextChanged() {
    lines_.Rebuild(doc_->Text());
    SourceChanged();
}

void CVektrumView::SetCaretOffset(std::size_t offset) { SetCaret(Position(offset)); }

template <class Op>
void CVektrumView::RunLineOp(Op op) {
    const std::size_t firstVisible = FirstVisibleLine();
    const vektrum::Caret at{SelectionStartOffset()};
    LineEditResult r{at, false};
    doc_->EditText([&](std::string& text) {
        r = op(text, at);
        return r.changed;
    });
    SetCaretOffset(r.caret.offset);
    ScrollToLine(firstVisible);
    EnsureCaretVisible();
}

bool CVektrumView::HasBlockLines() const { return vektrum::HasBlockLines(doc_->Text()); }

void CVektrumView::InsertLine(std::string_view line) {
    RunLineOp([line](std::string& t, vektrum::Caret c) { return vektrum::InsertLine(t, c, line); });
}

void CVektrumView::ReplaceLine(std::string_view line) {
    RunLineOp([line](std::string& t, vektrum::Caret c) { return vektrum::ReplaceLine(t, c, line); });
}

void CVektrumView::DeleteLine() {
    RunLineOp([](std::string& t, vektrum::Caret c) { return vektrum::DeleteLine(t, c); });
}

std::string CVektrumView::ExtractLine() const {
    return vektrum::ExtractLine(doc_->Text(), vektrum::Caret{SelectionStartOffset()});
}

void CVektrumView::ShowTextPage() {
    if (showPage_) showPage_();
}

void CVektrumView::FocusTextView() { setFocus(Qt::OtherFocusReason); }

void CVektrumView::ChangeSigns() {
    const auto flags = prompts_.AskSigns(window());
    if (!flags) return;
    const AxisSet axes = panel_ ? panel_->Axes() : AxisSet::Three;
    const std::size_t firstVisible = FirstVisibleLine();
    const std::size_t caret = CaretOffset();
    doc_->EditText([&](std::string& text) { return vektrum::ChangeSigns(text, *flags, axes); });
    SetCaretOffset(caret);
    ScrollToLine(firstVisible);
}

}  // namespace vektrum::gui::document
