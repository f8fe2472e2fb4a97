/*
 * Holds both sides of the single-instance hand-over. A new start turns its parsed command line
 * into an open, print or printto request and sends it to the socket of a running instance. The
 * running instance carries out each received request on its main window. Only start actions that
 * name a file are handed over; for every other action the new start goes on by itself.
 */
#include "gui/shell/instance_requests.h"

#include <QFileInfo>

#include "gui/document/vektrum_doc.h"
#include "gui/shell/child_frame.h"
#include "gui/shell/command_line_qt.h"
#include "gui/shell/document_area.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/print_service.h"

namespace vektrum::shell {

bool HandOverToRunningInstance(const QStringList& params, const QString& socketPath) {
    const CommandLine line = ParseCommandLine(params);
    InstanceRequest request;
    // Only the three file actions become requests. Any other start action, such as a new document
    // or "-dde", is not handed over, and this start goes on.
    switch (line.action) {
        case StartAction::Open:
            request.verb = QStringLiteral("open");
            break;
        case StartAction::Print:
            request.verb = QStringLiteral("print");
            break;
        case StartAction::PrintTo:
            request.verb = QStringLiteral("printto");
            request.extra = {line.printer, line.driver, line.port};
            break;
        default:
            return false;
    }
    // A request without a file is never sent, so a bare "/p" starts normally.
    if (line.file.isEmpty()) return false;
    request.file = line.file;
    // Returns Send's result with 2000 as its limit. When no instance takes the request, the result
    // is false and this start runs on its own.
    const SingleInstance other(socketPath);
    return other.Send(request, 2000);
}

void CarryOutRequest(CMainFrame& frame, const InstanceRequest& request) {
    if (frame.isMinimized()) frame.showNormal();
    frame.raise();
    frame.activateWindow();
    // A document opened on request stays open.
    if (request.verb == QLatin1String("open")) {
        frame.Documents()->OpenDocumentFile(request.file);
        return;
    }
    // Before opening, remember whether the file is already open by comparing its absolute path
    // with each document's path. A document opened only for this print can then be closed
    // afterwards, while one the user already had open stays.
    const QString full = QFileInfo(request.file).absoluteFilePath();
    bool wasOpen = false;
    for (CChildFrame* f : frame.Documents()->Frames()) {
        wasOpen = wasOpen || f->GetDocument()->PathName() == full;
    }
    CChildFrame* child = frame.Documents()->OpenDocumentFile(request.file);
    if (!child) return;
    // For "printto" the first extra field, the printer, selects where to print. "print", and a
    // printto without extras, pass an empty name.
    PrintDocument(frame, *child,
                  request.verb == QLatin1String("printto") && !request.extra.isEmpty() ? request.extra.front()
                                                                                       : QString());
    if (!wasOpen) child->close();
}

}  // namespace vektrum::shell
