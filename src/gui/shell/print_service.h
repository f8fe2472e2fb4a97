// Printing a document window's program text: on the default printer (the print dialog only
// when none is set up) or on a printer named on the command line; a failure is shown through
// the main window's prompts.
#pragma once

#include <QString>

#include "gui/shell/text_printer_qt.h"

namespace vektrum {
class CChildFrame;
class CMainFrame;
}  // namespace vektrum

namespace vektrum::shell {

PrintOutcome PrintDocument(CMainFrame& frame, CChildFrame& child, const QString& printerName = {});

// Command 57608: prints the active document; false when nothing was printed.
bool PrintActiveDocument(CMainFrame& frame);

}  // namespace vektrum::shell
