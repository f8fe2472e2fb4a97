// Wires the main window to the services around it, each in a file of its own: File > Импорт >
// ISO (import_command), printing (print_service), the help commands (help_commands), dropped
// files (file_drop), the command line's start actions (start_actions), one running instance per
// user (instance_requests) and the desktop registration (shell_registration_qt). The lock-key
// panes belong to the main window itself.
//
// In main():
//     vektrum::QtPrompts prompts;
//     vektrum::CVektrumApp app(prompts);
//     vektrum::shell::Integration integration(app);
//     if (integration.HandOver(params)) return 0;            // another instance took it
//     if (!app.InitInstance(params)) return integration.ExitCode();
//     integration.Install();
//     return QApplication::exec();
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "gui/shell/single_instance_qt.h"

namespace vektrum {
class CChildFrame;
class CMainFrame;
class CVektrumApp;
}  // namespace vektrum

namespace vektrum::shell {

struct CommandLine;
class FileDropOpener;

class Integration : public QObject {
    Q_OBJECT
public:
    // Takes over the start actions `app` leaves to others (printing, the shell's requests,
    // unregistering); Install() then wires the main window `app` has made. Questions and
    // messages go through the prompts of the main window.
    explicit Integration(CVektrumApp& app, QObject* parent = nullptr);
    // For a main window made without the application object (tests).
    Integration(CMainFrame* frame, std::function<CChildFrame*()> newDocument, QObject* parent = nullptr);
    ~Integration() override;

    // Before start-up: when another instance of the program runs and the command line names a
    // file to open or print, hands it over. True: handed over, this start ends.
    bool HandOver(const QStringList& params);

    // Carries out a start action other than a new document or an opened file. Returns whether
    // start-up goes on (only for "-dde"); ExitCode() tells how the ending start went.
    bool RunStartAction(const CommandLine& line);
    int ExitCode() const { return exitCode_; }

    // Wires the commands 132, 57608, 57667, 57669 and 57670, the context help and dropped files
    // into the main window; listens for later starts; writes the desktop registration where it
    // is missing.
    void Install();

    // Settings for tests: the socket of the running instance, whether Install() touches the
    // desktop registration.
    void SetSocketPath(const QString& path) { socketPath_ = path; }
    void SetRegisterDesktop(bool on) { registerDesktop_ = on; }
    SingleInstance* Instance() const { return instance_.get(); }

    // The commands, callable directly.
    void ImportIso();
    void ImportGcode();
    // Prints the active document (command 57608); false when nothing was printed.
    bool PrintActive();
    // A request from a later start: "open", "print" or "printto".
    void OnRequest(const InstanceRequest& request);

private:
    CMainFrame* Frame() const;

    CVektrumApp* app_ = nullptr;
    CMainFrame* frame_ = nullptr;
    std::function<CChildFrame*()> newDocument_;
    QString socketPath_;
    bool registerDesktop_ = true;
    int exitCode_ = 1;
    std::unique_ptr<SingleInstance> instance_;
    QPointer<FileDropOpener> drops_;
};

}  // namespace vektrum::shell
