// The one read-only view of all three pages: a scroll area that asks a line source (the program
// text, the code listing, the DNC code) for its line count and for line i, and paints only the
// rows that can be seen. Fixed-pitch font, no
// wrapping; caret and selection are (line, column) pairs; the mouse and Shift with the
// movement keys select, Ctrl+C (Ctrl+Insert) copies, Ctrl+A selects everything.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QPointF>
#include <compare>
#include <cstddef>
#include <optional>
#include <string>

#include "core/formats/line_source.h"

class QMenu;
class QPainter;

namespace vektrum::inline gui::inline widgets {

struct LinePos {
    std::size_t line = 0;
    std::size_t column = 0;
    friend auto operator<=>(const LinePos&, const LinePos&) = default;
};

// One paint routine for the screen and the printer: rows [firstLine, firstLine + rows) of
// `source` without their line ends, the first at `origin` (top left), starting at column
// `firstColumn`. The screen passes its palette and selection; the printer black text and no
// selection.
struct LinePaintOptions {
    std::size_t firstLine = 0;
    std::size_t rows = 0;
    std::size_t firstColumn = 0;
    QPointF origin;
    qreal lineHeight = 0;
    qreal charWidth = 0;
    qreal ascent = 0;
    bool hasSelection = false;
    LinePos selFrom, selTo;  // ordered, selTo exclusive
    QColor text = Qt::black;
    QColor selectionBackground = Qt::darkBlue;
    QColor selectionText = Qt::white;
};
void PaintLines(QPainter& p, const LineSource& source, const LinePaintOptions& o);

class LineViewWidget : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit LineViewWidget(QWidget* parent = nullptr);

    // The source is not owned; it must outlive its use here (or be replaced first). nullptr
    // shows nothing.
    void SetSource(const LineSource* source);
    const LineSource* Source() const { return source_; }
    // The source's lines changed: scroll ranges follow, caret and selection are kept inside.
    void SourceChanged();

    LinePos Caret() const { return caret_; }
    LinePos Anchor() const { return anchor_; }
    // Moves the caret; without keepAnchor the selection becomes empty.
    void SetCaret(LinePos pos, bool keepAnchor = false);
    bool HasSelection() const { return caret_ != anchor_; }
    LinePos SelectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    LinePos SelectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }

    std::size_t FirstVisibleLine() const;
    void ScrollToLine(std::size_t line);
    void EnsureCaretVisible();
    int VisibleRows() const;

    // Lines [first, first + count) shown on a marked background (the current block of the
    // linked pages); count 0 marks nothing.
    void SetMarkedLines(std::size_t first, std::size_t count);
    std::size_t MarkedFirst() const { return markFirst_; }
    std::size_t MarkedCount() const { return markCount_; }
    // Scrolls as little as needed to show the marked lines (their first line when they do not fit).
    void ShowMarkedLines();

    void SelectAll();
    // The selected text, lines joined by "\n".
    QString SelectedText() const;
    void Copy() const;

    // Selects the next occurrence of `needle` (Windows-1251 bytes) after the selection, or the
    // previous one before it, going round the end once; false when there is none.
    bool FindText(const std::string& needle, bool backward);

    // The context menu: Копировать (while something is selected), Выделить всё, and what the
    // page adds. The caller owns it.
    QMenu* MakeContextMenu();

signals:
    // The caret or the selection moved.
    void caretMoved();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    // What a page adds to the context menu.
    virtual void AddContextActions(QMenu*) {}
    LinePos PosAt(QPoint viewportPoint) const;

private:
    void UpdateScrollRanges();
    LinePos Clamped(LinePos pos) const;
    std::size_t LineLength(std::size_t line) const;
    std::size_t LastLine() const;

    const LineSource* source_ = nullptr;
    LinePos caret_, anchor_;
    // The column Up and Down keep across shorter lines; none after any other move.
    std::optional<std::size_t> goalColumn_;
    qreal lineHeight_ = 1;
    qreal charWidth_ = 1;
    qreal ascent_ = 0;
    std::size_t markFirst_ = 0, markCount_ = 0;
};

// The program's fixed-pitch font for every page.
QFont FixedPitchFont();

}  // namespace vektrum::gui::widgets
