#include "gui/shell/help_commands.h"

#include "gui/shell/help_window_qt.h"
#include "gui/shell/main_frame.h"
#include "gui/widgets/command_ids.h"

namespace vektrum::shell {

// Binds the manual, context help and F1 commands to the help window functions, then sets the help
// texts on the main window's widgets once.
void InstallHelpCommands(CMainFrame& frame) {
    CMainFrame* f = &frame;
    frame.SetCommandHandler(cmd::kHelpIndex, [] { ShowHelp(); });
    frame.SetCommandHandler(cmd::kContextHelp, [f] { EnterContextHelp(f); });
    frame.SetCommandHandler(cmd::kHelp, [f] { ShowHelpForFocus(f); });
    InstallContextHelp(f);
}

}  // namespace vektrum::shell
