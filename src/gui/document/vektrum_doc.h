// CVektrumDoc: one open program. The document owns the program text (Windows-1251 bytes,
// CR LF) and a revision number that every change raises; the views show the text and the
// listings computed from it. It adds to new, open, save and close what is particular to this
// program: the header line of a new program, recognition of an opened file by its content,
// the choice between code file and text on saving, the axis set's effect on the editing
// panel, and the loading of the ISO import's code file.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/document/undo_stack.h"
#include "core/formats/program_text.h"

class QWidget;

namespace vektrum {

// What the document needs of the editing panel: the axis set of its check boxes A and B and
// the two ways the document turns an axis on. The document window answers for its own panel
// state (the live panel while it is active, its saved state otherwise).
class DocPanel {
public:
    virtual ~DocPanel() = default;
    virtual AxisSet Axes() const = 0;
    // Check A and make field A editable; with `setSigns` also "+/-" to its first character
    // followed by "0" (limit 2).
    virtual void TurnOnAxisA(bool setSigns) = 0;
    // Check B and make field B editable.
    virtual void TurnOnAxisB() = 0;
};

inline constexpr int kFileTypeCode = 1;
inline constexpr int kFileTypeText = 2;

class CVektrumDoc : public QObject {
    Q_OBJECT
public:
    explicit CVektrumDoc(QObject* parent = nullptr);

    // The panel the document applies axis sets to and reads the axis set from (not owned).
    void SetPanel(DocPanel* panel) { panel_ = panel; }
    // The window that owns the document's message boxes (the main window).
    void SetMessageOwner(QWidget* owner) { owner_ = owner; }

    int m_nFileType = kFileTypeCode;

    const std::string& Text() const { return text_; }
    std::uint64_t Revision() const { return revision_; }
    // Applies an edit of the whole text (see UndoStack::RunWholeEdit) as one undo step, the
    // caret to show on undo and redo given. When the edit reports a change, the revision is
    // raised, the document counts as unsaved and textChanged() is emitted.
    bool EditText(const std::function<bool(std::string&)>& edit, Caret caret = {});
    // Runs a line operation as one undo step (see UndoStack::RunLineOp), then as EditText.
    LineEditResult EditLines(Caret before, const std::function<LineEditResult(std::string&)>& op);

    // Takes back the last change or makes the next undone one again; the caret to show,
    // nullopt when there was nothing to do. The revision rises as with every change, and the
    // unsaved state follows: back at the saved text the document counts as saved.
    std::optional<Caret> Undo();
    std::optional<Caret> Redo();
    // Where the last change (an edit, undo or redo) moved lines; nullopt when the whole text
    // is to be looked at again.
    const std::optional<LineSpan>& LastSpan() const { return lastSpan_; }
    bool CanUndo() const { return undo_.CanUndo(); }
    bool CanRedo() const { return undo_.CanRedo(); }
    const UndoStack& UndoSteps() const { return undo_; }

    // Unsaved changes: set by every change and by LoadCodeFile, cleared by new, open and a
    // successful save, and by undo or redo back to the saved text.
    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified);

    QString PathName() const { return path_; }
    QString Title() const { return title_; }
    void SetTitle(const QString& title);

    bool OnNewDocument();
    bool OnOpenDocument(const QString& path);
    // Save As when `path` is empty (asks for name and type), otherwise a save under `path`
    // with the document's own type.
    bool DoSave(const QString& path = QString());
    // Writes the document as code file (type 1) or text (type 2), atomically: on failure an
    // existing file of that name keeps its old content.
    bool SaveAsType(const QString& path, int fileType);
    bool LoadCodeFile(const QString& path);
    // Before closing: true to go on. With unsaved changes the user is asked whether to save
    // them (Yes saves, No discards, Cancel stops the closing).
    bool SaveModified();

    // The name Save As proposes: the path without ".nc"/".tnc" (any case), or the title cut at
    // the first of " #%;/\".
    QString ProposedSaveName() const;

signals:
    void textChanged();
    void titleChanged();
    void modifiedChanged(bool modified);
    // A file was opened or saved under this path (the recent-file list).
    void fileUsed(const QString& path);

private:
    void SetText(std::string text);
    void Changed(std::optional<LineSpan> span);
    void Error(const QString& text) const;
    void SaveError(int fileType) const;

    std::string text_;
    UndoStack undo_;
    std::optional<LineSpan> lastSpan_;
    std::uint64_t revision_ = 0;
    bool modified_ = false;
    QString path_;
    QString title_;
    DocPanel* panel_ = nullptr;
    QWidget* owner_ = nullptr;
};

// "Сохранить изменения в документе «%1»?"
QString SaveChangesQuestion(const QString& title);
// Strips a final ".nc" or ".tnc" (any case) from a file name.
QString StripProgramExtension(const QString& name);

}  // namespace vektrum
