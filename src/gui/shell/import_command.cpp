#include "gui/shell/import_command.h"

#include <QTemporaryFile>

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
        // The document loads code files by path: a private temporary file, gone at the end
        // of this block. It is written before the new document is made, so that a failure
        // leaves no empty document behind.
        QTemporaryFile file;
        if (!file.open() || file.write(code.data(), qint64(code.size())) != qint64(code.size()) ||
            !file.flush()) {
            prompts.ShowError(&frame, kErrorCaption, QStringLiteral("Не могу найти путь к TEMP директории."));
            return false;
        }
        file.close();
        CChildFrame* child = newDocument ? newDocument() : nullptr;
        if (!child) return false;
        ShowFailure(prompts, &frame, child->GetDocument()->LoadCodeFile(file.fileName()));
        return true;
    };
    OnImportIso(&frame, prompts, std::move(hooks));
}

}  // namespace vektrum::shell
