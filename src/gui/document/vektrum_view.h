// CVektrumView: the "Текст" page. Shows the document's program text read-only, keeps the
// caret and selection, and carries out the editing panel's line operations and the sign
// change on the document's text.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/document/line_ops.h"
#include "core/document/panel_target.h"
#include "core/document/undo_stack.h"
#include "gui/widgets/line_view_widget.h"

namespace vektrum {

class CVektrumDoc;
class DocPanel;

// The lines of a program text: an index of line starts, rebuilt in one pass when the text
// changes. The last line is the one after the last LF (empty when the text ends with LF).
class TextLines final : public LineSource {
public:
    void Rebuild(const std::string& text);
    // After a change within `span` only: the starts before it are kept, those after it
    // shifted, and only the span itself is looked through.
    void Update(const std::string& text, const LineSpan& span);
    std::size_t lineCount() const override { return starts_.size(); }
    std::string lineText(std::size_t i) const override;
    std::size_t maxColumns() const override { return maxColumns_; }

    std::size_t Offset(LinePos pos) const;  // byte offset of a (line, column) position
    LinePos Position(std::size_t offset) const;

private:
    std::size_t LineEnd(std::size_t i) const;  // end of line i's characters (before CR LF)
    const std::string* text_ = nullptr;
    std::vector<std::size_t> starts_;
    std::size_t maxColumns_ = 0;
};

class CVektrumView : public LineViewWidget, public PanelTarget {
    Q_OBJECT
public:
    explicit CVektrumView(CVektrumDoc* doc, QWidget* parent = nullptr);

    CVektrumDoc* GetDocument() const { return doc_; }
    // The panel whose A and B the sign change reads (the document window's).
    void SetPanel(DocPanel* panel) { panel_ = panel; }
    // How the view brings its page to the front (set by the document window).
    void SetShowPage(std::function<void()> show) { showPage_ = std::move(show); }
    // How the view has the editing panel extract the line at the caret (set by the document
    // window): a double click on a block line and the context menu's Извлечь use it.
    void SetExtract(std::function<void()> extract) { extract_ = std::move(extract); }

    std::size_t CaretOffset() const { return lines_.Offset(Caret()); }
    // The start of the selection (the caret when nothing is selected): the line operations
    // find their target line from it.
    std::size_t SelectionStartOffset() const { return lines_.Offset(SelectionStart()); }
    void SetCaretOffset(std::size_t offset);
    const TextLines& Lines() const { return lines_; }

    // Undo and redo of the document's last change; the caret goes where the change was.
    void Undo();
    void Redo();

    // Command 133: asks for the coordinates and changes their signs over the whole program.
    void ChangeSigns();

    // PanelTarget
    bool HasBlockLines() const override;
    void InsertLine(std::string_view line) override;
    void ReplaceLine(std::string_view line) override;
    void DeleteLine() override;
    std::string ExtractLine() const override;
    void ShowTextPage() override;
    void FocusTextView() override;

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void AddContextActions(QMenu* menu) override;

private:
    void OnTextChanged();
    void ShowStep(std::optional<vektrum::Caret> caret);
    // Runs a line operation on the document's text; afterwards the caret goes where the
    // operation says and the first visible line stays at the top.
    template <class Op>
    void RunLineOp(Op op);

    CVektrumDoc* doc_;
    DocPanel* panel_ = nullptr;
    TextLines lines_;
    std::function<void()> showPage_;
    std::function<void()> extract_;
};

}  // namespace vektrum
