/*
 * Changes the text only through the UndoStack (EditText, EditLines, Undo, Redo) or replaces it
 * whole with SetText. Each of these paths raises the revision and emits textChanged(). The
 * modified flag follows the undo stack's saved mark: SetModifiedFlag moves the mark, and Changed
 * derives the flag from it. Opening, saving and code-file loading go through the core file
 * functions and return a DocOutcome instead of showing anything. The panel, when set, receives
 * axis changes and supplies the axis set written into code files.
 */
#include "gui/document/vektrum_doc.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/formats/code_file.h"
#include "core/formats/file_io.h"
#include "gui/widgets/prompts.h"

namespace vektrum::inline gui::inline document {
namespace {

// The wait cursor for the length of a scope.
class WaitCursor {
public:
    // The override cursor is restored on every exit from the scope, including an exception.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Turns the path into the file system's byte encoding for the core file functions.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

DocOutcome CannotOpen(const QString& path, FileError error) {
    return DocOutcome::Failed(kErrorCaption,
                              QString::fromStdString(MsgCannotRead(path.toStdString(), error)));
}

// The code file has the program's own message; the text save is captioned with the
// application's name and says which file could not be written and why.
DocOutcome SaveError(const QString& path, FileType type, FileError error) {
    if (type == FileType::Code)
        return DocOutcome::Failed(kErrorCaption, QStringLiteral("Не могу сохранить файл"));
    return DocOutcome::Failed(QStringLiteral("Vektrum"),
                              QString::fromStdString(MsgCannotWrite(path.toStdString(), error)));
}

}  // namespace

QString SaveChangesQuestion(const QString& title) {
    return QStringLiteral("Сохранить изменения в документе «%1»?").arg(title);
}

QString StripProgramExtension(const QString& name) {
    for (const QString& ext : {QStringLiteral(".nc"), QStringLiteral(".tnc")})
        if (name.endsWith(ext, Qt::CaseInsensitive)) return name.left(name.size() - ext.size());
    return name;
}

CVektrumDoc::CVektrumDoc(QObject* parent) : QObject(parent) {}

// Moves the undo stack's saved mark first. True forgets the mark, so no undo can lead back to a
// saved state; false marks the current text as saved. The signal fires only when the flag actually
// changes.
void CVektrumDoc::SetModifiedFlag(bool modified) {
    if (modified)
        undo_.ForgetSaved();
    else
        undo_.MarkSaved();
    if (modified_ == modified) return;
    modified_ = modified;
    emit modifiedChanged(modified);
}

void CVektrumDoc::SetTitle(const QString& title) {
    title_ = title;
    emit titleChanged();
}

void CVektrumDoc::SetText(std::string text) {
    text_ = std::move(text);
    // A replaced text has no undo history and no span, so views must look at the whole text again.
    undo_.Clear();
    lastSpan_.reset();
    ++revision_;
    emit textChanged();
}

void CVektrumDoc::Changed(std::optional<LineSpan> span) {
    lastSpan_ = span;
    ++revision_;
    // The flag is derived, not set, so undoing back to the saved text clears it.
    const bool modified = !undo_.AtSaved();
    if (modified_ != modified) {
        modified_ = modified;
        emit modifiedChanged(modified);
    }
    emit textChanged();
}

bool CVektrumDoc::EditText(const std::function<bool(std::string&)>& edit, Caret caret) {
    // False from RunWholeEdit means nothing changed, so no revision, signal or change to the
    // modified flag follows.
    if (!undo_.RunWholeEdit(text_, caret, edit)) return false;
    Changed(std::nullopt);
    return true;
}

LineEditResult CVektrumDoc::EditLines(Caret before,
                                      const std::function<LineEditResult(std::string&, Numbering)>& op) {
    LineEditResult r = undo_.RunLineOp(text_, before, op);
    // After RunLineOp the new step is the next one to undo, and its forward span (the form Redo
    // uses) describes where the lines moved.
    if (r.changed) Changed(undo_.NextUndo()->Span(false));
    return r;
}

std::optional<Caret> CVektrumDoc::Undo() {
    if (!undo_.CanUndo()) return std::nullopt;
    // The span is read before Undo moves the step to the redo side, and in its backward form.
    const std::optional<LineSpan> span = undo_.NextUndo()->Span(true);
    const std::optional<Caret> caret = undo_.Undo(text_);
    Changed(span);
    return caret;
}

std::optional<Caret> CVektrumDoc::Redo() {
    if (!undo_.CanRedo()) return std::nullopt;
    const std::optional<LineSpan> span = undo_.NextRedo()->Span(false);
    const std::optional<Caret> caret = undo_.Redo(text_);
    Changed(span);
    return caret;
}

bool CVektrumDoc::OnNewDocument() {
    // A new document starts with the header line alone and no undo history.
    SetText(std::string(kHeaderLine));
    SetModifiedFlag(false);
    if (panel_) panel_->TurnOnAxisA(true);
    return true;
}

DocOutcome CVektrumDoc::OnOpenDocument(const QString& path) {
    FileBytes file = ReadWholeFile(LocalPath(path));
    if (!file.ok()) return CannotOpen(path, file.error);
    OpenedFile f = RecognizeFile(std::string_view(file.bytes));
    file.bytes = std::string();  // the file's bytes are not needed any more
    // A rejected file fails with the recogniser's own message; at this point neither the text nor
    // the panel has been touched.
    if (!f.ok) return DocOutcome::Failed(kErrorCaption, QString::fromStdString(f.message));
    if (panel_) {
        if (f.type == FileType::Code) {
            if (HasA(f.codeAxes)) panel_->TurnOnAxisA(true);
            if (HasB(f.codeAxes)) panel_->TurnOnAxisB();
        } else {
            // As for a code file: A on, and "+/-" with its second digit.
            if (f.report.a) panel_->TurnOnAxisA(true);
            if (f.report.b) panel_->TurnOnAxisB();
        }
    }
    // Only a text file changes the type; a code file leaves m_nFileType as it was (Code in a new
    // document).
    if (f.type == FileType::Text) m_nFileType = FileType::Text;
    // SetText comes first because it clears the undo stack; the saved mark is then placed on the
    // loaded text.
    SetText(std::move(f.text));
    SetModifiedFlag(false);
    path_ = QFileInfo(path).absoluteFilePath();
    SetTitle(QFileInfo(path).fileName());
    emit fileUsed(path_);
    return DocOutcome::Done();
}

QString CVektrumDoc::ProposedSaveName() const {
    if (!path_.isEmpty()) return path_;
    QString name = title_;
    // For example, the title "Prog 1" proposes "Prog", and a title that starts with '#' proposes
    // an empty name.
    const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[ #%;/\\\\]")));
    if (cut >= 0) name.truncate(cut);
    return name;
}

DocOutcome CVektrumDoc::DoSave(const QString& path, FileType type) {
    DocOutcome out;
    {
        // The wait cursor lasts only for the write and is gone before the caller shows any error
        // box.
        WaitCursor wait;
        out = SaveAsType(path, type);
    }
    if (!out.ok) return out;  // an existing file of that name keeps its old content
    // The path, type, saved state and title change only after a successful write.
    path_ = QFileInfo(path).absoluteFilePath();
    m_nFileType = type;
    SetModifiedFlag(false);
    SetTitle(QFileInfo(path).fileName());
    emit fileUsed(path_);
    return out;
}

DocOutcome CVektrumDoc::SaveAsType(const QString& path, FileType type) const {
    const FileError error =
        type == FileType::Code
            ? WriteFileAtomically(LocalPath(path),
                                  WriteCodeFile(text_, panel_ ? panel_->Axes() : AxisSet::Three))
            : WriteFileAtomically(LocalPath(path), text_);
    if (error == FileError::None) return DocOutcome::Done();
    return SaveError(path, type, error);
}

DocOutcome CVektrumDoc::LoadCodeFile(const QString& path) {
    const FileBytes file = ReadWholeFile(LocalPath(path));
    if (!file.ok()) return CannotOpen(path, file.error);
    // Appends to a copy of the current text. The result of AppendIsoCodeFile becomes
    // LoadImportedText's hasBlocks, and the copy replaces the text either way.
    std::string text = text_;
    const bool passed = AppendIsoCodeFile(file.bytes, text);
    // Through SetText the undo history is cleared. The outcome is Done once the file has been
    // read, whatever the append reported.
    LoadImportedText(std::move(text), passed);
    return DocOutcome::Done();
}

void CVektrumDoc::LoadImportedText(std::string programText, bool hasBlocks) {
    if (hasBlocks && panel_) panel_->TurnOnAxisA(true);
    SetText(std::move(programText));
    SetModifiedFlag(true);  // the imported program is not saved yet
}

}  // namespace vektrum::inline gui::inline document
