#include "gui/shell/import_command.h"

#include "gui/document/document_prompts.h"
#include "gui/document/vektrum_doc.h"
#include "gui/iso/iso_import_dlg.h"
#include "gui/shell/child_frame.h"
#include "gui/shell/main_frame.h"
#include "gui/widgets/prompts.h"

namespace vektrum::shell {

void RunImportCommand(CMainFrame& frame, const std::function<CChildFrame*()>& newDocument) {
    Prompts& prompts = frame.UserPrompts();
    ImportIsoHooks hooks;
    hooks.newDocumentWithCode = [&](const std::string& code) {
        CChildFrame* child = newDocument ? newDocument() : nullptr;
        if (!child) return false;
        child->GetDocument()->LoadCode(code);
        return true;
    };
    OnImportIso(&frame, prompts, std::move(hooks));
}

}  // namespace vektrum::shell
