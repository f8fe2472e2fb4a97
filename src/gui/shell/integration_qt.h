// The main window's connections to the world around it: File > Импорт > ISO, printing, the
// help commands and context help, the lock-key panes, dropped files, the command line's start
// actions (print, print to, wait for the shell, unregister), one running instance per user and
// the desktop registration.
//
// In main():
//     vektrum::CVektrumApp app;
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
#include <string>

#include "gui/shell/single_instance_qt.h"
#include "gui/shell/text_printer_qt.h"

namespace vektrum {
class CChildFrame;
class CMainFrame;
class CVektrumApp;
}  // namespace vektrum

namespace vektrum::shell {

struct CommandLine;
class LockKeyIndicators;

class Integration : public QObject {
    Q_OBJECT
public:
    // Takes over the start actions `app` leaves to others (printing, the shell's requests,
    // unregistering); Install() then wires the main window `app` has made.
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

    // Wires the commands 132, 57608, 57667, 57669 and 57670, the context help, the lock-key
    // panes and dropped files into the main window; listens for later starts; writes the
    // desktop registration where it is missing.
    void Install();

    // Settings for tests: the socket of the running instance, the printer choice when no
    // default printer is set up, whether Install() touches the desktop registration.
    void SetSocketPath(const QString& path) { socketPath_ = path; }
    void SetAskPrinter(AskPrinter ask) { askPrinter_ = std::move(ask); }
    void SetRegisterDesktop(bool on) { registerDesktop_ = on; }
    // How "-Unregister" reports its outcome (an information box in the program).
    void SetInform(std::function<void(const QString&)> inform) { inform_ = std::move(inform); }
    SingleInstance* Instance() const { return instance_.get(); }

    // The commands, callable directly.
    void ImportIso();
    void ImportGcode();
    // Prints the active document (command 57608); false when nothing was printed.
    bool PrintActive();
    // A request from a later start: "open", "print" or "printto".
    void OnRequest(const InstanceRequest& request);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CMainFrame* Frame() const;
    // A new document holding the code file's block lines (LoadCodeFile); false when none came of it.
    bool NewDocumentWithCode(const std::string& code);
    CChildFrame* OpenFile(const QString& path);
    PrintOutcome PrintFrame(CChildFrame* frame, const QString& printerName = {});

    CVektrumApp* app_ = nullptr;
    CMainFrame* frame_ = nullptr;
    std::function<CChildFrame*()> newDocument_;
    QString socketPath_;
    AskPrinter askPrinter_ = RunPrintDialog;
    bool registerDesktop_ = true;
    std::function<void(const QString&)> inform_;
    int exitCode_ = 1;
    std::unique_ptr<SingleInstance> instance_;
    QPointer<LockKeyIndicators> lockKeys_;
};

}  // namespace vektrum::shell
