#include "gui/shell/import_command.h"

#include "gui/document/document_prompts.h"
#include "gui/document/vektrum_doc.h"
#include "gui/iso/gcode_import_dlg.h"
#include "gui/iso/iso_import_dlg.h"
#include "gui/shell/app_settings.h"
#include "gui/shell/child_frame.h"
#include "gui/shell/main_frame.h"
#include "gui/widgets/prompts.h"

namespace vektrum::shell {

namespace {

// A new document holding the code file's block lines, marked modified.
std::function<bool(const std::string&)> NewDocumentWithCode(
    const std::function<CChildFrame*()>& newDocument) {
    return [&newDocument](const std::string& code) {
        CChildFrame* child = newDocument ? newDocument() : nullptr;
        if (!child) return false;
        child->GetDocument()->LoadCode(code);
        return true;
    };
}

}  // namespace

void RunImportCommand(CMainFrame& frame, const std::function<CChildFrame*()>& newDocument) {
    ImportIsoHooks hooks;
    hooks.newDocumentWithCode = NewDocumentWithCode(newDocument);
    OnImportIso(&frame, frame.UserPrompts(), std::move(hooks));
}

void RunImportGcodeCommand(CMainFrame& frame, const std::function<CChildFrame*()>& newDocument) {
    ImportGcodeHooks hooks;
    hooks.newDocumentWithCode = NewDocumentWithCode(newDocument);
    hooks.loadTexts = settings::ReadGcodeImport;
    hooks.saveTexts = settings::WriteGcodeImport;
    OnImportGcode(&frame, frame.UserPrompts(), std::move(hooks));
}

}  // namespace vektrum::shell
