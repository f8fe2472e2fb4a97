/*
 * A read-only, scrollable view of the lines of a LineSource in a fixed-pitch font. It has a caret,
 * a selection between anchor and caret, a highlighted band of marked lines, copying, search, and
 * keyboard and mouse navigation. PaintLines draws a run of lines with an optional selection from a
 * LinePaintOptions, so other painters can reuse it. Positions are line and column, one column per
 * byte and per character. SourceChanged must follow any change to the source so caret, anchor and
 * scroll ranges follow it. The vertical scroll bar's value is the first visible line; the
 * horizontal one's is the first visible column.
 */
#include "gui/widgets/line_view_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "gui/widgets/cp1251_qt.h"

namespace vektrum::inline gui::inline widgets {

QFont FixedPitchFont() {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    return f;
}

// Draws lines firstLine up to firstLine + rows, stopping early at the source's end, each one
// lineHeight below the last and shifted left by firstColumn cells. A selected part is drawn by
// filling its cells and drawing the whole line again, clipped to them, in the selection colour.
void PaintLines(QPainter& p, const LineSource& source, const LinePaintOptions& o) {
    const std::size_t count = source.lineCount();
    const std::size_t end = std::min(count, o.firstLine + o.rows);
    // Example: firstColumn 3, charWidth 8 and origin x 2 give x0 = -22, so column 3 starts at x 2.
    const qreal x0 = o.origin.x() - static_cast<qreal>(o.firstColumn) * o.charWidth;
    std::string bytes;
    for (std::size_t i = o.firstLine; i < end; ++i) {
        const qreal top = o.origin.y() + static_cast<qreal>(i - o.firstLine) * o.lineHeight;
        bytes.clear();
        source.AppendLine(i, bytes);
        const QString text = DecodeCp1251(WithoutLineEnd(bytes));
        bool selected = false;
        std::size_t c0 = 0, c1 = 0;
        // Columns c0 to c1 of this line are selected; a line between the first and last selected
        // lines runs from column 0 to one cell past its end.
        if (o.hasSelection && i >= o.selFrom.line && i <= o.selTo.line) {
            c0 = i == o.selFrom.line ? o.selFrom.column : 0;
            // A line crossed by the selection shows its line end as one selected cell.
            c1 = i == o.selTo.line ? o.selTo.column : static_cast<std::size_t>(text.size()) + 1;
            // A selection ending at column 0 of its last line gives c1 == c0, so nothing is
            // painted as selected there.
            selected = c1 > c0;
        }
        p.setPen(o.text);
        p.drawText(QPointF(x0, top + o.ascent), text);
        if (selected) {
            const QRectF r(x0 + static_cast<qreal>(c0) * o.charWidth, top,
                           static_cast<qreal>(c1 - c0) * o.charWidth, o.lineHeight);
            p.fillRect(r, o.selectionBackground);
            // Saved and restored so the clip and pen do not carry over to the next line.
            p.save();
            p.setClipRect(r, Qt::IntersectClip);
            p.setPen(o.selectionText);
            p.drawText(QPointF(x0, top + o.ascent), text);
            p.restore();
        }
    }
}

LineViewWidget::LineViewWidget(QWidget* parent) : QAbstractScrollArea(parent) {
    setFont(FixedPitchFont());
    const QFontMetricsF fm(font());
    // Metrics are taken once from the font; height and width are kept at least 1 because
    // VisibleRows, PosAt and UpdateScrollRanges divide by them.
    lineHeight_ = std::max<qreal>(1, std::ceil(fm.height()));
    charWidth_ = std::max<qreal>(1, fm.horizontalAdvance(QLatin1Char('0')));
    ascent_ = fm.ascent();
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    viewport()->setPalette(pal);
    viewport()->setBackgroundRole(QPalette::Base);
    // A single step of 1 makes one scroll-bar arrow click move one line or one column.
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
}

void LineViewWidget::SetSource(const LineSource* source) {
    source_ = source;
    SourceChanged();
}

// Caret and anchor are clamped first, so painting, selection and search never use a position
// beyond the source's current lines.
void LineViewWidget::SourceChanged() {
    caret_ = Clamped(caret_);
    anchor_ = Clamped(anchor_);
    UpdateScrollRanges();
    viewport()->update();
}

// 0 both with no source and with an empty one, so Clamped then gives {0, 0}.
std::size_t LineViewWidget::LastLine() const {
    const std::size_t n = source_ ? source_->lineCount() : 0;
    return n == 0 ? 0 : n - 1;
}

// The length excludes the line end; any line past the source counts as empty.
std::size_t LineViewWidget::LineLength(std::size_t line) const {
    if (!source_ || line >= source_->lineCount()) return 0;
    return WithoutLineEnd(source_->line(line)).size();
}

LinePos LineViewWidget::Clamped(LinePos pos) const {
    pos.line = std::min(pos.line, LastLine());
    pos.column = std::min(pos.column, LineLength(pos.line));
    return pos;
}

// Whole rows only, at least 1: a 100-pixel viewport with 16-pixel lines gives 6.
int LineViewWidget::VisibleRows() const {
    return std::max(1, static_cast<int>(viewport()->height() / lineHeight_));
}

// The vertical range lets the last line reach the bottom row: 100 lines and 6 rows give a maximum
// of 94, capped to fit the scroll bar's int.
void LineViewWidget::UpdateScrollRanges() {
    const std::size_t n = source_ ? source_->lineCount() : 0;
    const int rows = VisibleRows();
    const std::size_t vmax = n > static_cast<std::size_t>(rows) ? n - static_cast<std::size_t>(rows) : 0;
    verticalScrollBar()->setRange(0, static_cast<int>(std::min<std::size_t>(vmax, INT32_MAX)));
    verticalScrollBar()->setPageStep(rows);
    const int cols = std::max(1, static_cast<int>(viewport()->width() / charWidth_));
    // One cell past the widest line leaves room for the caret after its end: width 81 and 50
    // columns give a horizontal maximum of 31.
    const std::size_t width = source_ ? source_->widestLine() + 1 : 0;
    const std::size_t hmax =
        width > static_cast<std::size_t>(cols) ? width - static_cast<std::size_t>(cols) : 0;
    horizontalScrollBar()->setRange(0, static_cast<int>(hmax));
    horizontalScrollBar()->setPageStep(cols);
}

std::size_t LineViewWidget::FirstVisibleLine() const {
    return static_cast<std::size_t>(verticalScrollBar()->value());
}

void LineViewWidget::ScrollToLine(std::size_t line) {
    verticalScrollBar()->setValue(static_cast<int>(std::min<std::size_t>(line, INT32_MAX)));
}

void LineViewWidget::EnsureCaretVisible() {
    const std::size_t first = FirstVisibleLine();
    const std::size_t rows = static_cast<std::size_t>(VisibleRows());
    if (caret_.line < first)
        ScrollToLine(caret_.line);
    else if (caret_.line >= first + rows)
        ScrollToLine(caret_.line - rows + 1);
    const int cols = std::max(1, static_cast<int>(viewport()->width() / charWidth_));
    const int h = horizontalScrollBar()->value();
    const int c = static_cast<int>(caret_.column);
    if (c < h)
        horizontalScrollBar()->setValue(c);
    else if (c >= h + cols)
        horizontalScrollBar()->setValue(c - cols + 1);
}

// Clearing the goal column makes the next up or down move start from this caret's column;
// caretMoved is emitted on every call, even when the position is unchanged.
void LineViewWidget::SetCaret(LinePos pos, bool keepAnchor) {
    goalColumn_.reset();
    caret_ = Clamped(pos);
    // Without keepAnchor the selection collapses onto the caret.
    if (!keepAnchor) anchor_ = caret_;
    viewport()->update();
    emit caretMoved();
}

// Repaints only on a change; a count of 0 means no band is drawn.
void LineViewWidget::SetMarkedLines(std::size_t first, std::size_t count) {
    if (first == markFirst_ && count == markCount_) return;
    markFirst_ = first;
    markCount_ = count;
    viewport()->update();
}

void LineViewWidget::ShowMarkedLines() {
    if (markCount_ == 0) return;
    const std::size_t first = FirstVisibleLine();
    const std::size_t rows = static_cast<std::size_t>(VisibleRows());
    if (markFirst_ < first || markCount_ > rows)
        ScrollToLine(markFirst_);
    else if (markFirst_ + markCount_ > first + rows)
        ScrollToLine(markFirst_ + markCount_ - rows);
}

void LineViewWidget::SelectAll() {
    anchor_ = LinePos{};
    // SIZE_MAX is clamped to the last line's length, putting the caret at the very end of the
    // text.
    caret_ = Clamped(LinePos{LastLine(), SIZE_MAX});
    viewport()->update();
    emit caretMoved();
}

// Lines of the selection are joined with '\n' rather than the source's own line ends, and each
// line's columns are clamped to its length.
QString LineViewWidget::SelectedText() const {
    if (!source_ || !HasSelection()) return {};
    const LinePos from = SelectionStart(), to = SelectionEnd();
    std::string bytes, buffer;
    for (std::size_t i = from.line; i <= to.line; ++i) {
        buffer.clear();
        source_->AppendLine(i, buffer);
        const std::string_view line = WithoutLineEnd(buffer);
        const std::size_t c0 = i == from.line ? std::min(from.column, line.size()) : 0;
        const std::size_t c1 = i == to.line ? std::min(to.column, line.size()) : line.size();
        bytes.append(line, c0, c1 > c0 ? c1 - c0 : 0);
        if (i != to.line) bytes += '\n';
    }
    return DecodeCp1251(bytes);
}

void LineViewWidget::Copy() const {
    if (!HasSelection()) return;
    QApplication::clipboard()->setText(SelectedText());
}

// Forward search starts at the selection's end, so a match just found and selected is not found
// again; backward search starts at its start. On a match the match is selected and shown; with
// none, caret and selection stay as they were.
bool LineViewWidget::FindText(const std::string& needle, bool backward) {
    const std::size_t n = source_ ? source_->lineCount() : 0;
    if (needle.empty() || n == 0) return false;
    const LinePos from = backward ? SelectionStart() : SelectionEnd();
    // Line by line from the selection, round the end once, back to the selection's own line.
    for (std::size_t k = 0; k <= n; ++k) {
        const std::size_t line = backward ? (from.line + n - k % n) % n : (from.line + k) % n;
        const std::string full = source_->line(line);
        const std::string_view text = WithoutLineEnd(full);
        std::size_t at = std::string::npos;
        if (!backward) {
            const std::size_t start = k == 0 ? from.column : 0;
            if (start <= text.size()) at = text.find(needle, start);
            // On the second visit of the starting line, a match at or past the start column was
            // already within reach at k = 0 and is dropped.
            if (k == n && at != std::string::npos && at >= from.column) at = std::string::npos;
        } else if (k == 0) {
            // The rfind position keeps the match ending at or before the start column; a start
            // column shorter than the needle leaves nothing to find on that part.
            if (from.column >= needle.size()) at = text.rfind(needle, from.column - needle.size());
        } else {
            at = text.rfind(needle);
            // rfind gives the line's last match; if even that ends at or before the start column,
            // every match there was already reachable at k = 0.
            if (k == n && at != std::string::npos && at + needle.size() <= from.column)
                at = std::string::npos;
        }
        if (at == std::string::npos) continue;
        // The anchor goes to the match's start and the caret to its end, selecting the match.
        SetCaret(LinePos{line, at});
        SetCaret(LinePos{line, at + needle.size()}, true);
        EnsureCaretVisible();
        return true;
    }
    return false;
}

// Built anew on each request so Copy is enabled only while there is a selection; AddContextActions
// then appends further items to the same menu.
QMenu* LineViewWidget::MakeContextMenu() {
    auto* menu = new QMenu(this);
    QAction* copy = menu->addAction(QStringLiteral("&Копировать"));
    copy->setEnabled(HasSelection());
    connect(copy, &QAction::triggered, this, [this] { Copy(); });
    QAction* all = menu->addAction(QStringLiteral("Выделить &всё"));
    connect(all, &QAction::triggered, this, &LineViewWidget::SelectAll);
    AddContextActions(menu);
    return menu;
}

void LineViewWidget::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = MakeContextMenu();
    // popup returns at once, so the menu frees itself when it closes instead of piling up under
    // the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

bool LineViewWidget::event(QEvent* e) {
    // Copy and select-all belong to the view while it has the focus, not to the window's
    // accelerators.
    if (e->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver these keys to keyPressEvent as ordinary key
        // presses instead of firing a window shortcut for them.
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->matches(QKeySequence::Copy) || k->matches(QKeySequence::SelectAll) ||
            (k->key() == Qt::Key_Insert && k->modifiers() == Qt::ControlModifier)) {
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void LineViewWidget::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    if (!source_) return;
    LinePaintOptions o;
    o.firstLine = FirstVisibleLine();
    // One more row than VisibleRows so a partly visible bottom line is still drawn.
    o.rows = static_cast<std::size_t>(VisibleRows()) + 1;
    o.firstColumn = static_cast<std::size_t>(horizontalScrollBar()->value());
    // The 2-pixel left margin is matched by the 2 that PosAt subtracts.
    o.origin = QPointF(2, 0);
    o.lineHeight = lineHeight_;
    o.charWidth = charWidth_;
    o.ascent = ascent_;
    o.hasSelection = HasSelection();
    o.selFrom = SelectionStart();
    o.selTo = SelectionEnd();
    o.text = palette().color(QPalette::Text);
    o.selectionBackground = palette().color(QPalette::Highlight);
    o.selectionText = palette().color(QPalette::HighlightedText);
    p.setFont(font());
    // The marked band is filled before the text so the text lies over it, and only the rows in
    // view are filled.
    if (markCount_ != 0 && markFirst_ < o.firstLine + o.rows && markFirst_ + markCount_ > o.firstLine) {
        const std::size_t from = std::max(markFirst_, o.firstLine);
        const std::size_t to = std::min(markFirst_ + markCount_, o.firstLine + o.rows);
        p.fillRect(QRectF(0, static_cast<qreal>(from - o.firstLine) * lineHeight_, viewport()->width(),
                          static_cast<qreal>(to - from) * lineHeight_),
                   QColor(255, 236, 150));
    }
    PaintLines(p, *source_, o);
    // The caret is drawn only while the view has the focus, which is why focus changes repaint.
    if (hasFocus() && caret_.line >= o.firstLine && caret_.line < o.firstLine + o.rows) {
        const qreal x = o.origin.x() +
                        (static_cast<qreal>(caret_.column) - static_cast<qreal>(o.firstColumn)) * charWidth_;
        const qreal y = static_cast<qreal>(caret_.line - o.firstLine) * lineHeight_;
        p.fillRect(QRectF(x, y, 1.5, lineHeight_), o.text);
    }
}

void LineViewWidget::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // The ranges depend on how many rows and columns the viewport holds.
    UpdateScrollRanges();
}

LinePos LineViewWidget::PosAt(QPoint pt) const {
    const qreal y = std::max<qreal>(0, pt.y());
    // Points left of or above the text count as column or row 0.
    const qreal x = std::max<qreal>(0, pt.x() - 2);
    LinePos pos;
    pos.line = FirstVisibleLine() + static_cast<std::size_t>(y / lineHeight_);
    pos.column = static_cast<std::size_t>(horizontalScrollBar()->value()) +
                 static_cast<std::size_t>(std::lround(x / charWidth_));
    // Clamping puts a click below the last line on the last line, and a click past a line's end at
    // that end.
    return Clamped(pos);
}

void LineViewWidget::mousePressEvent(QMouseEvent* e) {
    // The right button puts the caret where it points, unless it points into the selection
    // (the context menu then acts there).
    if (e->button() == Qt::RightButton) {
        const LinePos pos = PosAt(e->position().toPoint());
        // Outside the selection the caret moves and the selection collapses; inside it the
        // selection is kept for the menu.
        if (!HasSelection() || pos < SelectionStart() || pos > SelectionEnd()) SetCaret(pos);
        return;
    }
    if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(e);
    // With Shift the anchor stays, extending the selection from it to the click.
    SetCaret(PosAt(e->position().toPoint()), e->modifiers() & Qt::ShiftModifier);
}

void LineViewWidget::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton)) return;
    // Each move with the left button held extends the selection from the press; a drag below the
    // viewport puts the caret past the last visible row, and EnsureCaretVisible scrolls it into
    // view.
    SetCaret(PosAt(e->position().toPoint()), true);
    EnsureCaretVisible();
}

void LineViewWidget::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    viewport()->update();
}

void LineViewWidget::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

void LineViewWidget::keyPressEvent(QKeyEvent* e) {
    if (e->matches(QKeySequence::Copy) ||
        (e->key() == Qt::Key_Insert && e->modifiers() == Qt::ControlModifier)) {
        Copy();
        return;
    }
    if (e->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    LinePos p = caret_;
    const std::size_t rows = static_cast<std::size_t>(VisibleRows());
    switch (e->key()) {
        // At column 0 Left goes to the end of the previous line, and at a line's end Right goes to
        // the start of the next.
        case Qt::Key_Left:
            if (p.column > 0)
                --p.column;
            else if (p.line > 0)
                p = LinePos{p.line - 1, LineLength(p.line - 1)};
            break;
        case Qt::Key_Right:
            if (p.column < LineLength(p.line))
                ++p.column;
            else if (p.line < LastLine())
                p = LinePos{p.line + 1, 0};
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            // Up and down keep the column the caret had before the first of them.
            const std::size_t goal = goalColumn_.value_or(p.column);
            // Page keys move by the visible row count, stopped at the first and last line.
            if (e->key() == Qt::Key_Up && p.line > 0) --p.line;
            if (e->key() == Qt::Key_Down && p.line < LastLine()) ++p.line;
            if (e->key() == Qt::Key_PageUp) p.line = p.line > rows ? p.line - rows : 0;
            if (e->key() == Qt::Key_PageDown) p.line = std::min(LastLine(), p.line + rows);
            // SetCaret clamps the column to a shorter line but the goal is kept: from column 30,
            // Down onto a 10-character line gives 10, and Down again onto a longer line gives 30.
            p.column = goal;
            SetCaret(p, shift);
            // Stored after SetCaret, which clears it, so consecutive vertical moves share the same
            // goal.
            goalColumn_ = goal;
            EnsureCaretVisible();
            return;
        }
        case Qt::Key_Home:
            p = ctrl ? LinePos{} : LinePos{p.line, 0};
            break;
        case Qt::Key_End:
            // SIZE_MAX is clamped to the line's length by SetCaret; with Ctrl, Home and End go to
            // the start and end of the whole text.
            p = ctrl ? LinePos{LastLine(), SIZE_MAX} : LinePos{p.line, SIZE_MAX};
            break;
        default:
            QAbstractScrollArea::keyPressEvent(e);  // the text cannot be typed into
            return;
    }
    SetCaret(p, shift);
    EnsureCaretVisible();
}

}  // namespace vektrum::gui::widgets
