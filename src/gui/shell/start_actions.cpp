/*
 * Carries out the start actions that end start-up or precede it. "-dde" lets start-up go on with
 * code 0. "-Unregister" removes the user's registration, reports through the frame's prompts and
 * ends with 1 on failure. Print actions open the file, print it (on the named printer for "-pt")
 * and end. Any other action, a bad line or a file that won't open ends with code 1.
 */
#include "gui/shell/start_actions.h"

#include "gui/shell/child_frame.h"
#include "gui/shell/command_line_qt.h"
#include "gui/shell/document_area.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/print_service.h"
#include "gui/shell/shell_registration_qt.h"
#include "gui/widgets/prompts.h"

namespace vektrum::shell {

StartActionResult RunStartAction(const CommandLine& line, CMainFrame& frame) {
    switch (line.action) {
        case StartAction::WaitForShell:
            return {true, 0};
        case StartAction::Unregister: {
            const XdgPlaces places = XdgPlaces::FromEnvironment();
            const RegistrationResult r = UnregisterForUser(places);
            const QString report = UnregisterReport(r, places);
            if (r.ok) {
                frame.UserPrompts().Inform(&frame, QStringLiteral("Vektrum"), report);
            } else {
                frame.UserPrompts().ShowError(&frame, kErrorCaption, report);
            }
            // The exit code is 1 exactly when at least one file could not be removed.
            return {false, r.ok ? 0 : 1};
        }
        case StartAction::Print:
        case StartAction::PrintTo: {
            if (!line.ok) return {};
            CChildFrame* child = frame.Documents()->OpenDocumentFile(line.file);
            if (!child) return {};
            const PrintOutcome out =
                PrintDocument(frame, *child, line.action == StartAction::PrintTo ? line.printer : QString());
            // A cancelled print counts as success here; only Failed gives 1.
            return {false, out == PrintOutcome::Failed ? 1 : 0};  // printed from the command line: the end
        }
        default:
            return {};
    }
}

}  // namespace vektrum::shell
