/*
 * Connects the application object, or a bare main window in tests, to the commands and services
 * around it. The constructor registers the start-action handler, and HandOver runs before
 * start-up. Install is called once the main window exists and sets up the command handlers, help
 * commands, file drops, the single-instance listener and the desktop registration. Every member
 * reaches the window through Frame(), so members called while there is no main window do nothing.
 */
#include "gui/shell/integration_qt.h"

#include <QApplication>

#include "gui/shell/command_line_qt.h"
#include "gui/shell/document_area.h"
#include "gui/shell/file_drop.h"
#include "gui/shell/help_commands.h"
#include "gui/shell/import_command.h"
#include "gui/shell/instance_requests.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/print_service.h"
#include "gui/shell/resources_qt.h"
#include "gui/shell/shell_registration_qt.h"
#include "gui/shell/start_actions.h"
#include "gui/shell/vektrum_app.h"
#include "gui/widgets/command_ids.h"

namespace vektrum::shell {

// Both lambdas capture this, so this object must outlive the app's use of them.
Integration::Integration(CVektrumApp& app, QObject* parent) : QObject(parent), app_(&app) {
    newDocument_ = [this] { return app_->NewDocument(); };
    app.SetStartActionHandler([this](CVektrumApp&, const CommandLine& line) { return RunStartAction(line); });
}

Integration::Integration(CMainFrame* frame, std::function<CChildFrame*()> newDocument, QObject* parent)
    : QObject(parent), frame_(frame), newDocument_(std::move(newDocument)) {}

// drops_ is a QPointer, so data() is null once the opener has been destroyed with its frame, and
// deleting null does nothing.
Integration::~Integration() { delete drops_.data(); }

CMainFrame* Integration::Frame() const { return app_ ? app_->MainFrame() : frame_; }

bool Integration::HandOver(const QStringList& params) {
    return HandOverToRunningInstance(params, socketPath_);
}

bool Integration::RunStartAction(const CommandLine& line) {
    // Starts at 1 so that a start without a main window ends with a failure code.
    exitCode_ = 1;
    CMainFrame* frame = Frame();
    if (!frame) return false;
    const StartActionResult r = shell::RunStartAction(line, *frame);
    exitCode_ = r.exitCode;
    return r.goOn;
}

void Integration::Install() {
    CMainFrame* frame = Frame();
    if (!frame) return;
    // The icon is set both application-wide and on the frame itself.
    QApplication::setWindowIcon(ProgramIcon());
    frame->setWindowIcon(ProgramIcon());
    frame->SetCommandHandler(cmd::kImportIso, [this] { ImportIso(); });
    frame->SetCommandHandler(cmd::kImportGcode, [this] { ImportGcode(); });
    frame->SetCommandHandler(cmd::kFilePrint, [this] { PrintActive(); });
    InstallHelpCommands(*frame);
    // The guards here and below keep a second Install from adding a second drop opener or
    // listener.
    if (!drops_)
        drops_ = new FileDropOpener(
            frame, [frame](const QString& path) { frame->Documents()->OpenDocumentFile(path); });
    if (!instance_) {
        instance_ = std::make_unique<SingleInstance>(socketPath_);
        // Requests from later starts arrive only when Listen succeeds; otherwise this instance
        // runs without listening.
        if (instance_->Listen()) {
            connect(instance_.get(), &SingleInstance::requestReceived, this, &Integration::OnRequest);
        }
    }
    if (registerDesktop_)
        RegisterForUser(XdgPlaces::FromEnvironment(), QCoreApplication::applicationFilePath());
}

void Integration::ImportIso() {
    if (CMainFrame* frame = Frame()) RunImportCommand(*frame, newDocument_);
}

void Integration::ImportGcode() {
    if (CMainFrame* frame = Frame()) RunImportGcodeCommand(*frame, newDocument_);
}

bool Integration::PrintActive() {
    CMainFrame* frame = Frame();
    // With no main window, nothing is printed and the answer is false.
    return frame && PrintActiveDocument(*frame);
}

void Integration::OnRequest(const InstanceRequest& request) {
    if (CMainFrame* frame = Frame()) CarryOutRequest(*frame, request);
}

}  // namespace vektrum::shell
