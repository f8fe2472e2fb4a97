/*
 * Prints a document window's text. With no printer name it prints directly with the main window's
 * prompts; with a name it prints on that printer. Only a Failed outcome shows an error, and the
 * outcome is returned unchanged.
 */
#include "gui/shell/print_service.h"

#include <QPrinterInfo>

#include "gui/document/vektrum_doc.h"
#include "gui/shell/child_frame.h"
#include "gui/shell/main_frame.h"
#include "gui/widgets/prompts.h"

namespace vektrum::shell {

PrintOutcome PrintDocument(CMainFrame& frame, CChildFrame& child, const QString& printerName) {
    static const QString kPrintFailed = QStringLiteral("Не удалось напечатать документ.");
    static const QString kNoSuchPrinter = QStringLiteral("Принтер '%1' не найден.");
    CVektrumDoc* doc = child.GetDocument();
    const PrintOutcome out = printerName.isEmpty()
                                 ? PrintDirect(doc->Text(), doc->Title(), &frame, frame.UserPrompts())
                                 : PrintOnNamedPrinter(doc->Text(), doc->Title(), printerName);
    if (out == PrintOutcome::Failed) {
        // Checked only after a failure: a named printer the system does not know gets its own
        // message.
        const bool unknownPrinter = !printerName.isEmpty() && QPrinterInfo::printerInfo(printerName).isNull();
        frame.UserPrompts().ShowError(&frame, kErrorCaption,
                                      unknownPrinter ? kNoSuchPrinter.arg(printerName) : kPrintFailed);
    }
    return out;
}

bool PrintActiveDocument(CMainFrame& frame) {
    CChildFrame* child = frame.ActiveFrame();
    // False both when no document window is active and for every outcome other than Printed.
    return child && PrintDocument(frame, *child) == PrintOutcome::Printed;
}

}  // namespace vektrum::shell
