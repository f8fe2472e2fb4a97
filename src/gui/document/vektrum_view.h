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
#include "core/formats/text_lines.h"
#include "gui/widgets/line_view_widget.h"

namespace vektrum::inline gui::inline widgets {
class Prompts;
}  // namespace vektrum::gui::widgets

namespace vektrum::inline gui::inline document {

class CVektrumDoc;
class DocPanel;

class CVektrumView : public LineViewWidget, public PanelTarget {
    Q_OBJECT
public:
    // `prompts` asks the sign-change question.
    CVektrumView(CVektrumDoc* doc, Prompts& prompts, QWidget* parent = nullptr);

    CVektrumDoc* GetDocument() const { return doc_; }
    // The panel whose A and B the sign change reads (the document window's).
    void SetPanel(DocPanel* panel) { panel_ = panel; }
    // How the view brings its page to the front (set by the document window).
    void SetShowPage(std::function<void()> show) { showPage_ = std::move(show); }
    // How the view has the editing panel extract the line at the caret (set by the document
    // window): a double click on a block line and the context menu's Извлечь use it.
    void SetExtract(std::function<void()> extract) { extract_ = std::move(extract); }

    std::size_t CaretOffset() const { return Offset(Caret()); }
    // The start of the selection (the caret when nothing is selected): the line operations
    // find their target line from it.
    std::size_t SelectionStartOffset() const { return Offset(SelectionStart()); }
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

    // Byte offset of a (line, column) position, and back.
    std::size_t Offset(LinePos pos) const;
    LinePos Position(std::size_t offset) const;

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
    Prompts& prompts_;
    DocPanel* panel_ = nullptr;
    TextLines lines_;
    std::function<void()> showPage_;
    std::function<void()> extract_;
};

}  // namespace vektrum::gui::document
