#include "gui/document/vektrum_doc.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>

#include "core/formats/code_file.h"
#include "core/formats/file_io.h"
#include "core/formats/open_file.h"
#include "gui/widgets/prompts.h"

namespace vektrum {
namespace {

// The wait cursor for the length of a scope.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Reads a whole file, or shows why it cannot be read.
std::optional<std::string> ReadFileOrSay(const QString& path,
                                         const std::function<void(const QString&)>& error) {
    FileBytes file = ReadWholeFile(LocalPath(path));
    if (file.ok()) return std::move(file.bytes);
    error(QString::fromStdString(MsgCannotRead(path.toStdString(), file.error)));
    return std::nullopt;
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

void CVektrumDoc::Error(const QString& text) const { GetPrompts().ShowError(owner_, kErrorCaption, text); }

void CVektrumDoc::SaveError(int fileType) const {
    // The code file has the program's own message; the text save reports like the framework's
    // save, captioned with the application's name.
    if (fileType == kFileTypeCode)
        Error(QStringLiteral("Не могу сохранить файл"));
    else
        GetPrompts().ShowError(owner_, QStringLiteral("Vektrum"), QStringLiteral("Failed to save document."));
}

void CVektrumDoc::SetModifiedFlag(bool modified) {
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
    ++revision_;
    emit textChanged();
}

bool CVektrumDoc::EditText(const std::function<bool(std::string&)>& edit) {
    if (!edit(text_)) return false;
    ++revision_;
    SetModifiedFlag(true);
    emit textChanged();
    return true;
}

bool CVektrumDoc::OnNewDocument() {
    SetText(std::string(kHeaderLine));
    SetModifiedFlag(false);
    if (panel_) panel_->TurnOnAxisA(true);
    return true;
}

bool CVektrumDoc::OnOpenDocument(const QString& path) {
    std::optional<std::string> data = ReadFileOrSay(path, [this](const QString& m) { Error(m); });
    if (!data) return false;
    OpenedFile f = RecognizeFile(std::string_view(*data));
    data.reset();  // the file's bytes are not needed any more
    if (!f.ok) {
        Error(QString::fromStdString(f.message));
        return false;
    }
    if (panel_) {
        if (f.type == FileType::Code) {
            if (HasA(f.codeAxes)) panel_->TurnOnAxisA(true);
            if (HasB(f.codeAxes)) panel_->TurnOnAxisB();
        } else {
            if (f.report.a) panel_->TurnOnAxisA(false);
            if (f.report.b) panel_->TurnOnAxisB();
        }
    }
    if (f.type == FileType::Text) m_nFileType = kFileTypeText;
    SetText(std::move(f.text));
    SetModifiedFlag(false);
    path_ = QFileInfo(path).absoluteFilePath();
    SetTitle(QFileInfo(path).fileName());
    emit fileUsed(path_);
    return true;
}

QString CVektrumDoc::ProposedSaveName() const {
    if (!path_.isEmpty()) return path_;
    QString name = title_;
    const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[ #%;/\\\\]")));
    if (cut >= 0) name.truncate(cut);
    return name;
}

bool CVektrumDoc::DoSave(const QString& path) {
    QString target = path;
    int type = m_nFileType;
    if (target.isEmpty()) {
        const auto answer = GetPrompts().AskSaveFile(owner_, QStringLiteral("Save As"),
                                                     StripProgramExtension(ProposedSaveName()));
        if (!answer) return false;
        target = answer->path;
        type = answer->fileType;
    }
    bool ok = false;
    {
        WaitCursor wait;
        ok = SaveAsType(target, type);
    }
    if (!ok) return false;  // an existing file of that name keeps its old content
    path_ = QFileInfo(target).absoluteFilePath();
    m_nFileType = type;
    SetModifiedFlag(false);
    SetTitle(QFileInfo(target).fileName());
    emit fileUsed(path_);
    return true;
}

bool CVektrumDoc::SaveAsType(const QString& path, int fileType) {
    const FileError error =
        fileType == kFileTypeCode
            ? WriteFileAtomically(LocalPath(path),
                                  WriteCodeFile(text_, panel_ ? panel_->Axes() : AxisSet::Three))
            : WriteFileAtomically(LocalPath(path), text_);
    if (error == FileError::None) return true;
    SaveError(fileType);
    return false;
}

bool CVektrumDoc::LoadCodeFile(const QString& path) {
    const std::optional<std::string> data = ReadFileOrSay(path, [this](const QString& m) { Error(m); });
    if (!data) return false;
    LoadCode(*data);
    return true;
}

void CVektrumDoc::LoadCode(std::string_view code) {
    const IsoCodeFile f = ReadIsoCodeFile(code);
    if (f.passed && panel_) panel_->TurnOnAxisA(true);
    std::string text = text_;
    text += f.lines;
    SetText(std::move(text));
    SetModifiedFlag(true);  // the imported program is not saved yet
}

bool CVektrumDoc::SaveModified() {
    if (!modified_) return true;
    switch (GetPrompts().AskYesNoCancel(owner_, QStringLiteral("Vektrum"), SaveChangesQuestion(title_))) {
        case Answer::Yes:
            return DoSave(path_);
        case Answer::No:
            return true;
        default:
            return false;
    }
}

}  // namespace vektrum
