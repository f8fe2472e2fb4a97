// File > Импорт > ISO (command 132) and "G-код (CAM)..." in the main window: the imports ask
// through the window's prompts, and the produced code file goes to a new document.
#pragma once

#include <functional>

namespace vektrum {
class CChildFrame;
class CMainFrame;
}  // namespace vektrum

namespace vektrum::shell {

// `newDocument` makes the new document window (the application's new-document command).
void RunImportCommand(CMainFrame& frame, const std::function<CChildFrame*()>& newDocument);
// The G-code import starts with the fields of the last one (the settings) and remembers them.
void RunImportGcodeCommand(CMainFrame& frame, const std::function<CChildFrame*()>& newDocument);

}  // namespace vektrum::shell
