/*
 * Runs the main window's two import commands. Each builds a hooks object whose
 * newDocumentWithProgram callback opens a fresh document through the caller's `newDocument`
 * function and loads the imported text into it. The hooks and the frame's prompts then go to the
 * matching dialog routine. For G-code, the settings' reader and writer are passed too, so the
 * dialog's fields are loaded from the settings and saved back to them.
 */
#include "gui/shell/import_command.h"

#include "gui/document/document_prompts.h"
#include "gui/document/vektrum_doc.h"
#include "gui/iso/gcode_import_dlg.h"
#include "gui/iso/iso_import_dlg.h"
#include "gui/shell/app_settings.h"
#include "gui/shell/child_frame.h"
#include "gui/shell/main_frame.h"
#include "gui/widgets/prompts.h"

namespace vektrum::inline gui::inline shell {

namespace {

// A new document holding the imported program, marked modified.
std::function<bool(ImportedProgram&)> NewDocumentWithProgram(
    const std::function<CChildFrame*()>& newDocument) {
    // The callback answers false when no new-document function was given or it made no window, so
    // the import can tell that nothing received the program. The text is moved out of `program`,
    // and the second argument says whether at least one block was produced.
    return [&newDocument](ImportedProgram& program) {
        CChildFrame* child = newDocument ? newDocument() : nullptr;
        if (!child) return false;
        child->GetDocument()->LoadImportedText(std::move(program.text), program.blocks > 0);
        return true;
    };
}

}  // namespace

void RunImportCommand(CMainFrame& frame, const std::function<CChildFrame*()>& newDocument) {
    ImportIsoHooks hooks;
    hooks.newDocumentWithProgram = NewDocumentWithProgram(newDocument);
    OnImportIso(&frame, frame.UserPrompts(), std::move(hooks));
}

void RunImportGcodeCommand(CMainFrame& frame, const std::function<CChildFrame*()>& newDocument) {
    ImportGcodeHooks hooks;
    hooks.newDocumentWithProgram = NewDocumentWithProgram(newDocument);
    hooks.loadTexts = settings::ReadGcodeImport;
    hooks.saveTexts = settings::WriteGcodeImport;
    OnImportGcode(&frame, frame.UserPrompts(), std::move(hooks));
}

}  // namespace vektrum::inline gui::inline shell
