// CVektrumDoc: one open program. The document owns the program text (Windows-1251 bytes,
// CR LF) and a revision number that every change raises; the views show the text and the
// listings computed from it. It adds to new, open, save and close what is particular to this
// program: the header line of a new program, recognition of an opened file by its content,
// saving as code file or text, the axis set's effect on the editing panel, and the loading of
// the ISO import's code file. It asks nothing and shows nothing: what opening, saving and
// loading came to is returned, with the message for the caller to show.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/document/undo_stack.h"
#include "core/formats/open_file.h"
#include "core/formats/program_text.h"

namespace vektrum::inline gui::inline document {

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

// What opening, saving or loading came to. A failure carries the message box to show.
struct DocOutcome {
    bool ok = true;
    QString caption;
    QString message;

    static DocOutcome Done() { return {}; }
    static DocOutcome Failed(QString caption, QString message) {
        return {false, std::move(caption), std::move(message)};
    }
};

class CVektrumDoc : public QObject {
    Q_OBJECT
public:
    explicit CVektrumDoc(QObject* parent = nullptr);

    // The panel the document applies axis sets to and reads the axis set from (not owned).
    void SetPanel(DocPanel* panel) { panel_ = panel; }

    FileType m_nFileType = FileType::Code;

    const std::string& Text() const { return text_; }
    std::uint64_t Revision() const { return revision_; }
    // Applies an edit of the whole text (see UndoStack::RunWholeEdit) as one undo step, the
    // caret to show on undo and redo given. When the edit reports a change, the revision is
    // raised, the document counts as unsaved and textChanged() is emitted.
    bool EditText(const std::function<bool(std::string&)>& edit, Caret caret = {});
    // Runs a line operation as one undo step (see UndoStack::RunLineOp), then as EditText.
    LineEditResult EditLines(Caret before, const std::function<LineEditResult(std::string&, Numbering)>& op);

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
    DocOutcome OnOpenDocument(const QString& path);
    // Saves under `path` as `type`; on success the document takes that path, type and title
    // and counts as saved.
    DocOutcome DoSave(const QString& path, FileType type);
    // Writes the document as code file or text, atomically: on failure an existing file of
    // that name keeps its old content.
    DocOutcome SaveAsType(const QString& path, FileType type) const;
    DocOutcome LoadCodeFile(const QString& path);
    // A new document takes an import's program text (the header line and its block lines),
    // marked unsaved; as with a loaded code file, block lines turn the axis A on.
    void LoadImportedText(std::string programText, bool hasBlocks);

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

    std::string text_;
    UndoStack undo_;
    std::optional<LineSpan> lastSpan_;
    std::uint64_t revision_ = 0;
    bool modified_ = false;
    QString path_;
    QString title_;
    DocPanel* panel_ = nullptr;
};

// "Сохранить изменения в документе «%1»?"
QString SaveChangesQuestion(const QString& title);
// Strips a final ".nc" or ".tnc" (any case) from a file name.
QString StripProgramExtension(const QString& name);

}  // namespace vektrum::inline gui::inline document
