/*
 * Starts the program. It reads the recent-file list, builds and shows the main window, and routes
 * the new-document command to NewDocument. It then carries out the parsed command line. New and
 * opened documents are made by the main window's document area, and every other start action goes
 * to the handler set with SetStartActionHandler.
 */
#include "gui/shell/vektrum_app.h"

#include <QApplication>

#include "gui/shell/app_settings.h"
#include "gui/shell/document_area.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/resources_qt.h"
#include "gui/widgets/command_ids.h"

namespace vektrum::inline gui::inline shell {

// Every window, a message box shown before the main window included, carries the program's icon.
CVektrumApp::CVektrumApp(Prompts& prompts) : prompts_(prompts) {
    QApplication::setWindowIcon(shell::ProgramIcon());
}
CVektrumApp::~CVektrumApp() = default;

bool CVektrumApp::InitInstance(const QStringList& params) {
    settings::ReadRecentFiles();
    main_ = std::make_unique<CMainFrame>(prompts_);
    // The window is shown before the command line is acted on, so any message from a failing open
    // has a visible main window behind it.
    main_->SetCommandHandler(cmd::kFileNew, [this] { NewDocument(); });
    main_->show();
    const shell::CommandLine line = shell::ParseCommandLine(params);
    switch (line.action) {
        case shell::StartAction::NewDocument:
            return NewDocument() != nullptr;
        case shell::StartAction::Open:
            return OpenDocumentFile(line.file) != nullptr;
        default:
            // Without a handler, any other start action makes start-up fail.
            return startHandler_ ? startHandler_(*this, line) : false;
    }
}

CChildFrame* CVektrumApp::NewDocument() { return main_->Documents()->NewDocument(); }

CChildFrame* CVektrumApp::OpenDocumentFile(const QString& path) {
    return main_->Documents()->OpenDocumentFile(path);
}

}  // namespace vektrum::gui::shell
