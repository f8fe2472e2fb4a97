#include "gui/document/vektrum_doc.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include "core/formats/code_file.h"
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

bool ReadWholeFile(const QString& path, QByteArray& data) {
    if (QFileInfo(path).isDir()) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    data = f.readAll();
    return f.error() == QFileDevice::NoError;
}

QString CannotOpen(const QString& path) { return QString::fromStdString(MsgCannotOpen(path.toStdString())); }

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
    undo_.Clear();
    lastSpan_.reset();
    ++revision_;
    emit textChanged();
}

void CVektrumDoc::Changed(std::optional<LineSpan> span) {
    lastSpan_ = span;
    ++revision_;
    const bool modified = !undo_.AtSaved();
    if (modified_ != modified) {
        modified_ = modified;
        emit modifiedChanged(modified);
    }
    emit textChanged();
}

bool CVektrumDoc::EditText(const std::function<bool(std::string&)>& edit, Caret caret) {
    if (!undo_.RunWholeEdit(text_, caret, edit)) return false;
    Changed(std::nullopt);
    return true;
}

LineEditResult CVektrumDoc::EditLines(Caret before, const std::function<LineEditResult(std::string&)>& op) {
    LineEditResult r = undo_.RunLineOp(text_, before, op);
    if (r.changed) Changed(undo_.NextUndo()->Span(false));
    return r;
}

std::optional<Caret> CVektrumDoc::Undo() {
    if (!undo_.CanUndo()) return std::nullopt;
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
    SetText(std::string(kHeaderLine));
    SetModifiedFlag(false);
    if (panel_) panel_->TurnOnAxisA(true);
    return true;
}

bool CVektrumDoc::OnOpenDocument(const QString& path) {
    QByteArray data;
    if (!ReadWholeFile(path, data)) {
        Error(CannotOpen(path));
        return false;
    }
    OpenedFile f = RecognizeFile(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
    data = QByteArray();  // the file's bytes are not needed any more
    if (!f.ok) {
        Error(QString::fromStdString(f.message));
        return false;
    }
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
        const auto answer = GetPrompts().AskSaveFile(owner_, QStringLiteral("Сохранить как"),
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        SaveError(fileType);
        return false;
    }
    bool written = true;
    if (fileType == kFileTypeCode) {
        const std::string code = WriteCodeFile(text_, panel_ ? panel_->Axes() : AxisSet::Three);
        written =
            file.write(code.data(), static_cast<qint64>(code.size())) == static_cast<qint64>(code.size());
    } else {
        written =
            file.write(text_.data(), static_cast<qint64>(text_.size())) == static_cast<qint64>(text_.size());
    }
    if (!written || !file.commit()) {
        file.cancelWriting();
        SaveError(fileType);
        return false;
    }
    return true;
}

bool CVektrumDoc::LoadCodeFile(const QString& path) {
    QByteArray data;
    if (!ReadWholeFile(path, data)) {
        Error(CannotOpen(path));
        return false;
    }
    const IsoCodeFile f =
        ReadIsoCodeFile(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
    if (f.passed && panel_) panel_->TurnOnAxisA(true);
    std::string text = text_;
    text += f.lines;
    SetText(std::move(text));
    SetModifiedFlag(true);  // the imported program is not saved yet
    return true;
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
