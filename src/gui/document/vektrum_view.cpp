#include "gui/document/vektrum_view.h"

#include <QMenu>
#include <QMouseEvent>
#include <algorithm>
#include <cstring>

#include "core/document/line_ops.h"
#include "core/document/sign_change.h"
#include "gui/document/vektrum_doc.h"
#include "gui/widgets/prompts.h"

namespace vektrum {

void TextLines::Rebuild(const std::string& text) {
    text_ = &text;
    starts_.clear();
    starts_.reserve(text.size() / kBlockLineLength + 2);
    starts_.push_back(0);
    const char* base = text.data();
    const char* end = base + text.size();
    std::size_t prev = 0, widest = 0;
    for (const char* p = base; p < end;) {
        const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (!lf) break;
        const std::size_t next = static_cast<std::size_t>(static_cast<const char*>(lf) - base) + 1;
        widest = std::max(widest, next - prev);
        starts_.push_back(next);
        prev = next;
        p = base + next;
    }
    widest = std::max(widest, text.size() - prev);
    maxColumns_ = widest;
}

void TextLines::Update(const std::string& text, const LineSpan& span) {
    text_ = &text;
    const std::size_t end = span.offset + span.oldLength;
    // Starts after the span's first byte up to its end stood on line ends inside it.
    const auto from = std::upper_bound(starts_.begin(), starts_.end(), span.offset);
    const auto to = std::upper_bound(from, starts_.end(), end);
    const std::ptrdiff_t shift =
        static_cast<std::ptrdiff_t>(span.newLength) - static_cast<std::ptrdiff_t>(span.oldLength);
    for (auto it = to; it != starts_.end(); ++it)
        *it = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*it) + shift);
    std::vector<std::size_t> inside;
    const char* base = text.data();
    for (std::size_t p = span.offset; p < span.offset + span.newLength;) {
        const void* lf = std::memchr(base + p, '\n', span.offset + span.newLength - p);
        if (!lf) break;
        p = static_cast<std::size_t>(static_cast<const char*>(lf) - base) + 1;
        inside.push_back(p);
    }
    const auto at = starts_.erase(from, to);
    const auto first = starts_.insert(at, inside.begin(), inside.end());
    // The lines around the span may be wider now; the widest line is not looked for again.
    const std::size_t i0 = static_cast<std::size_t>(first - starts_.begin()) - 1;
    for (std::size_t i = i0; i < std::min(starts_.size(), i0 + inside.size() + 2); ++i)
        maxColumns_ =
            std::max(maxColumns_, (i + 1 < starts_.size() ? starts_[i + 1] : text.size()) - starts_[i]);
}

std::size_t TextLines::LineEnd(std::size_t i) const {
    const std::string& t = *text_;
    std::size_t e = i + 1 < starts_.size() ? starts_[i + 1] : t.size();
    if (e > starts_[i] && t[e - 1] == '\n') --e;
    if (e > starts_[i] && t[e - 1] == '\r') --e;
    return e;
}

std::string TextLines::lineText(std::size_t i) const {
    if (!text_ || i >= starts_.size()) return {};
    return text_->substr(starts_[i], LineEnd(i) - starts_[i]);
}

std::size_t TextLines::Offset(LinePos pos) const {
    if (!text_ || starts_.empty()) return 0;
    const std::size_t line = std::min(pos.line, starts_.size() - 1);
    return std::min(starts_[line] + pos.column, LineEnd(line));
}

LinePos TextLines::Position(std::size_t offset) const {
    if (!text_ || starts_.empty()) return {};
    offset = std::min(offset, text_->size());
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
    const std::size_t line = static_cast<std::size_t>(it - starts_.begin()) - 1;
    return LinePos{line, std::min(offset, LineEnd(line)) - starts_[line]};
}

CVektrumView::CVektrumView(CVektrumDoc* doc, QWidget* parent) : LineViewWidget(parent), doc_(doc) {
    lines_.Rebuild(doc_->Text());
    SetSource(&lines_);
    connect(doc_, &CVektrumDoc::textChanged, this, &CVektrumView::OnTextChanged);
}

void CVektrumView::OnTextChanged() {
    if (const std::optional<LineSpan>& span = doc_->LastSpan())
        lines_.Update(doc_->Text(), *span);
    else
        lines_.Rebuild(doc_->Text());
    SourceChanged();
}

void CVektrumView::SetCaretOffset(std::size_t offset) { SetCaret(lines_.Position(offset)); }

template <class Op>
void CVektrumView::RunLineOp(Op op) {
    const std::size_t firstVisible = FirstVisibleLine();
    const vektrum::Caret at{SelectionStartOffset()};
    const LineEditResult r = doc_->EditLines(at, [&](std::string& text) { return op(text, at); });
    SetCaretOffset(r.caret.offset);
    ScrollToLine(firstVisible);
    EnsureCaretVisible();
}

void CVektrumView::Undo() { ShowStep(doc_->Undo()); }
void CVektrumView::Redo() { ShowStep(doc_->Redo()); }

void CVektrumView::ShowStep(std::optional<vektrum::Caret> caret) {
    if (!caret) return;
    SetCaretOffset(caret->offset);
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
    // Every line the selection touches goes, in one step.
    const vektrum::Caret end{lines_.Offset(SelectionEnd())};
    RunLineOp([end](std::string& t, vektrum::Caret c) { return vektrum::DeleteLines(t, c, end); });
}

std::string CVektrumView::ExtractLine() const {
    return vektrum::ExtractLine(doc_->Text(), vektrum::Caret{SelectionStartOffset()});
}

void CVektrumView::ShowTextPage() {
    if (showPage_) showPage_();
}

void CVektrumView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return LineViewWidget::mouseDoubleClickEvent(e);
    SetCaret(PosAt(e->position().toPoint()));
    // The header line is no block: nothing to extract.
    if (Caret().line > 0 && Caret().line + 1 < lines_.lineCount() && extract_) extract_();
}

void CVektrumView::AddContextActions(QMenu* menu) {
    menu->addSeparator();
    QAction* extract = menu->addAction(QStringLiteral("&Извлечь"));
    extract->setEnabled(static_cast<bool>(extract_));
    connect(extract, &QAction::triggered, this, [this] {
        if (extract_) extract_();
    });
    QAction* remove = menu->addAction(QStringLiteral("&Удалить"));
    connect(remove, &QAction::triggered, this, [this] { DeleteLine(); });
}

void CVektrumView::FocusTextView() { setFocus(Qt::OtherFocusReason); }

void CVektrumView::ChangeSigns() {
    const auto flags = GetPrompts().AskSigns(window());
    if (!flags) return;
    const AxisSet axes = panel_ ? panel_->Axes() : AxisSet::Three;
    const std::size_t firstVisible = FirstVisibleLine();
    const std::size_t caret = CaretOffset();
    doc_->EditText([&](std::string& text) { return vektrum::ChangeSigns(text, *flags, axes); },
                   vektrum::Caret{caret});
    SetCaretOffset(caret);
    ScrollToLine(firstVisible);
}

}  // namespace vektrum
