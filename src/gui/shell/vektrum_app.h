// CVektrumApp: start-up (main window, command line), the new-document command through which
// every new document is made, opening a file from outside, and the about dialog.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

#include "gui/shell/command_line_qt.h"

namespace vektrum {

class CChildFrame;
class CMainFrame;
class Prompts;

class CVektrumApp : public QObject {
    Q_OBJECT
public:
    // `prompts` asks every question of the program.
    explicit CVektrumApp(Prompts& prompts);
    ~CVektrumApp() override;

    // Start actions other than a new document or an opened file (printing, the shell's
    // requests): set before InitInstance; returns whether start-up succeeds.
    using StartActionHandler = std::function<bool(CVektrumApp&, const shell::CommandLine&)>;
    void SetStartActionHandler(StartActionHandler handler) { startHandler_ = std::move(handler); }

    // Creates and shows the main window, then carries out the command line. false: the
    // program ends (a file that cannot be opened, a failed start action).
    bool InitInstance(const QStringList& params);

    CMainFrame* MainFrame() const { return main_.get(); }
    Prompts& UserPrompts() const { return prompts_; }
    // A new document (new1, new2, ...) in a new active window; its DNC axis choice cleared.
    CChildFrame* NewDocument();
    // Opens a file as a document; nullptr (after the message) when it cannot be opened.
    CChildFrame* OpenDocumentFile(const QString& path);

private:
    Prompts& prompts_;
    std::unique_ptr<CMainFrame> main_;
    StartActionHandler startHandler_;
};

}  // namespace vektrum
