#include "gui/shell/integration_qt.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinterInfo>
#include <QStatusBar>
#include <QUrl>

#include "gui/document/vektrum_doc.h"
#include "gui/iso/iso_import_dlg.h"
#include "gui/shell/child_frame.h"
#include "gui/shell/command_line_qt.h"
#include "gui/shell/document_area.h"
#include "gui/shell/help_window_qt.h"
#include "gui/shell/lock_keys_qt.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/resources_qt.h"
#include "gui/shell/shell_registration_qt.h"
#include "gui/shell/vektrum_app.h"
#include "gui/widgets/command_ids.h"
#include "gui/widgets/prompts.h"

namespace vektrum::shell {

namespace {

const QString kPrintFailed = QStringLiteral("Не удалось напечатать документ.");
const QString kNoSuchPrinter = QStringLiteral("Принтер '%1' не найден.");

// Local files among dropped URLs.
QStringList DroppedFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) files << url.toLocalFile();
    }
    return files;
}

// The import's messages and question through the program's prompts. The real prompts ask
// their Yes/No questions with the question icon; the import's question wears the error icon.
ImportPrompts ImportPromptsFor(QWidget* owner) {
    ImportPrompts p;
    const bool real = dynamic_cast<QtPrompts*>(&GetPrompts()) != nullptr;
    const ImportPrompts boxes = MessageBoxPrompts(owner);
    p.showError = [owner](const QString& m) { GetPrompts().ShowError(owner, kErrorCaption, m); };
    if (real) {
        p.askYesNo = boxes.askYesNo;
    } else {
        p.askYesNo = [owner](const QString& q) {
            return GetPrompts().AskYesNo(owner, kErrorCaption, q) == Answer::Yes;
        };
    }
    return p;
}

}  // namespace

Integration::Integration(CVektrumApp& app, QObject* parent) : QObject(parent), app_(&app) {
    inform_ = [this](const QString& text) {
        QMessageBox::information(Frame(), QStringLiteral("Vektrum"), text);
    };
    newDocument_ = [this] { return app_->NewDocument(); };
    app.SetStartActionHandler([this](CVektrumApp&, const CommandLine& line) { return RunStartAction(line); });
}

Integration::Integration(CMainFrame* frame, std::function<CChildFrame*()> newDocument, QObject* parent)
    : QObject(parent), frame_(frame), newDocument_(std::move(newDocument)) {
    inform_ = [this](const QString& text) {
        QMessageBox::information(Frame(), QStringLiteral("Vektrum"), text);
    };
}

Integration::~Integration() {
    if (CMainFrame* f = Frame()) f->removeEventFilter(this);
}

CMainFrame* Integration::Frame() const { return app_ ? app_->MainFrame() : frame_; }

CChildFrame* Integration::OpenFile(const QString& path) {
    if (app_) return app_->OpenDocumentFile(path);
    return frame_ ? frame_->Documents()->OpenDocumentFile(path) : nullptr;
}

bool Integration::HandOver(const QStringList& params) {
    const CommandLine line = ParseCommandLine(params);
    InstanceRequest request;
    switch (line.action) {
        case StartAction::Open:
            request.verb = QStringLiteral("open");
            break;
        case StartAction::Print:
            request.verb = QStringLiteral("print");
            break;
        case StartAction::PrintTo:
            request.verb = QStringLiteral("printto");
            request.extra = {line.printer, line.driver, line.port};
            break;
        default:
            return false;
    }
    if (line.file.isEmpty()) return false;
    request.file = line.file;
    const SingleInstance other(socketPath_);
    return other.Send(request, 2000);
}

PrintOutcome Integration::PrintFrame(CChildFrame* frame, const QString& printerName) {
    CVektrumDoc* doc = frame->GetDocument();
    const PrintOutcome out = printerName.isEmpty()
                                 ? PrintDirect(doc->Text(), doc->Title(), Frame(), askPrinter_)
                                 : PrintOnNamedPrinter(doc->Text(), doc->Title(), printerName);
    if (out == PrintOutcome::Failed) {
        const bool unknownPrinter = !printerName.isEmpty() && QPrinterInfo::printerInfo(printerName).isNull();
        GetPrompts().ShowError(Frame(), kErrorCaption,
                               unknownPrinter ? kNoSuchPrinter.arg(printerName) : kPrintFailed);
    }
    return out;
}

bool Integration::RunStartAction(const CommandLine& line) {
    exitCode_ = 1;
    switch (line.action) {
        case StartAction::WaitForShell:
            exitCode_ = 0;
            return true;
        case StartAction::Unregister: {
            const XdgPlaces places = XdgPlaces::FromEnvironment();
            const RegistrationResult r = UnregisterForUser(places);
            const QString report = UnregisterReport(r, places);
            if (r.ok) {
                inform_(report);
            } else {
                GetPrompts().ShowError(Frame(), kErrorCaption, report);
            }
            exitCode_ = r.ok ? 0 : 1;
            return false;
        }
        case StartAction::Print:
        case StartAction::PrintTo: {
            if (!line.ok) return false;
            CChildFrame* frame = OpenFile(line.file);
            if (!frame) return false;
            const PrintOutcome out =
                PrintFrame(frame, line.action == StartAction::PrintTo ? line.printer : QString());
            exitCode_ = out == PrintOutcome::Failed ? 1 : 0;
            return false;  // printed from the command line: the program ends
        }
        default:
            return false;
    }
}

void Integration::Install() {
    CMainFrame* frame = Frame();
    if (!frame) return;
    QApplication::setWindowIcon(ProgramIcon());
    frame->setWindowIcon(ProgramIcon());
    frame->SetCommandHandler(cmd::kImportIso, [this] { ImportIso(); });
    frame->SetCommandHandler(cmd::kFilePrint, [this] { PrintActive(); });
    frame->SetCommandHandler(cmd::kHelpIndex, [] { ShowHelp(); });
    frame->SetCommandHandler(cmd::kContextHelp, [frame] { EnterContextHelp(frame); });
    frame->SetCommandHandler(cmd::kHelp, [frame] { ShowHelpForFocus(frame); });
    InstallContextHelp(frame);

    QLabel* panes[3] = {};
    for (QLabel* l : frame->statusBar()->findChildren<QLabel*>()) {
        const QString t = l->text();
        if (t == QLatin1String("CAP")) panes[0] = l;
        if (t == QLatin1String("NUM")) panes[1] = l;
        if (t == QLatin1String("SCRL")) panes[2] = l;
    }
    if (panes[0] && panes[1] && panes[2] && !lockKeys_)
        lockKeys_ = new LockKeyIndicators(panes[0], panes[1], panes[2], QueryLockKeys, frame);

    frame->setAcceptDrops(true);
    frame->installEventFilter(this);

    if (!instance_) {
        instance_ = std::make_unique<SingleInstance>(socketPath_);
        if (instance_->Listen()) {
            connect(instance_.get(), &SingleInstance::requestReceived, this, &Integration::OnRequest);
        }
    }
    if (registerDesktop_)
        RegisterForUser(XdgPlaces::FromEnvironment(), QCoreApplication::applicationFilePath());
}

void Integration::ImportIso() {
    CMainFrame* frame = Frame();
    ImportIsoHooks hooks;
    hooks.chooseFile = [](QWidget* owner) { return GetPrompts().AskOpenFile(owner); };
    hooks.prompts = ImportPromptsFor(frame);
    hooks.newDocumentWithCode = [this](const std::string& code) {
        CChildFrame* child = newDocument_ ? newDocument_() : nullptr;
        if (!child) return false;
        child->GetDocument()->LoadCode(code);
        return true;
    };
    OnImportIso(frame, std::move(hooks));
}

bool Integration::PrintActive() {
    CMainFrame* frame = Frame();
    CChildFrame* child = frame ? frame->ActiveFrame() : nullptr;
    return child && PrintFrame(child) == PrintOutcome::Printed;
}

void Integration::OnRequest(const InstanceRequest& request) {
    CMainFrame* frame = Frame();
    if (!frame) return;
    if (frame->isMinimized()) frame->showNormal();
    frame->raise();
    frame->activateWindow();
    if (request.verb == QLatin1String("open")) {
        OpenFile(request.file);
        return;
    }
    // Printing for the shell: the document is printed; a document opened just for this is
    // closed again.
    const QString full = QFileInfo(request.file).absoluteFilePath();
    bool wasOpen = false;
    for (CChildFrame* f : frame->Documents()->Frames()) {
        wasOpen = wasOpen || f->GetDocument()->PathName() == full;
    }
    CChildFrame* child = OpenFile(request.file);
    if (!child) return;
    PrintFrame(child, request.verb == QLatin1String("printto") && !request.extra.isEmpty()
                          ? request.extra.front()
                          : QString());
    if (!wasOpen) child->close();
}

bool Integration::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Frame()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* e = static_cast<QDropEvent*>(event);
            if (!DroppedFiles(e->mimeData()).isEmpty()) {
                e->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(event);
            const QStringList files = DroppedFiles(e->mimeData());
            if (!files.isEmpty()) {
                e->acceptProposedAction();
                for (const QString& f : files) OpenFile(f);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vektrum::shell
