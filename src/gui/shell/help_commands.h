// The help commands of the main window: 57667 (the manual), 57669 (context help, Shift+F1) and
// 57670 (F1, the topic of the focused control), with the help texts set on the window.
#pragma once

namespace vektrum {
class CMainFrame;
}

namespace vektrum::shell {

void InstallHelpCommands(CMainFrame& frame);

}  // namespace vektrum::shell
