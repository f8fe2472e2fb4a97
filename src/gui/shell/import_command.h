// File > Импорт > ISO (command 132) in the main window: the import asks through the window's
// prompts, and the produced code file goes to a new document.
#pragma once

#include <functional>

namespace vektrum {
class CChildFrame;
class CMainFrame;
}  // namespace vektrum

namespace vektrum::shell {

// `newDocument` makes the new document window (the application's new-document command).
void RunImportCommand(CMainFrame& frame, const std::function<CChildFrame*()>& newDocument);

}  // namespace vektrum::shell
