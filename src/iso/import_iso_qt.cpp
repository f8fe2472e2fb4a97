/*
 * Runs the ISO import command. It fills each unset hook with a default, asks for a file, and opens
 * it once only to prove it is readable. It then runs the parameter dialog and passes the produced
 * code file to a new document. Each place where it stops returns its own outcome.
 */
#include "iso/import_iso_qt.h"

#include <QFile>
#include <QFileDialog>

#include "formats/open_file.h"

namespace vektrum {

ImportIsoOutcome OnImportIso(QWidget* parent, ImportIsoHooks hooks) {
    if (!hooks.prompts.showError || !hooks.prompts.askYesNo) {
        const ImportPrompts boxes = MessageBoxPrompts(parent);
        if (!hooks.prompts.showError) hooks.prompts.showError = boxes.showError;
        if (!hooks.prompts.askYesNo) hooks.prompts.askYesNo = boxes.askYesNo;
    }
    if (!hooks.chooseFile) {
        hooks.chooseFile = [](QWidget* owner) {
            return QFileDialog::getOpenFileName(owner, QStringLiteral("Открыть"));
        };
    }
    if (!hooks.runDialog) hooks.runDialog = [](CIsoImportDlg& dlg) { return dlg.exec(); };

    const QString path = hooks.chooseFile(parent);
    if (path.isEmpty()) return ImportIsoOutcome::Cancelled;

    {
        QFile probe(path);
        // The probe closes at the end of this block, before the dialog reads the file.
        if (!probe.open(QIODevice::ReadOnly)) {
            hooks.prompts.showError(QString::fromStdString(MsgCannotOpen(path.toStdString())));
            return ImportIsoOutcome::CannotOpen;
        }
    }

    std::string code;
    {
        // The dialog gets the path in the local filesystem encoding.
        CIsoImportDlg dlg(QFile::encodeName(path).toStdString(), hooks.prompts, parent);
        if (hooks.runDialog(dlg) != QDialog::Accepted) {
            // A rejected dialog counts as Refused only when the conversion refused the program.
            return dlg.Refused() ? ImportIsoOutcome::Refused : ImportIsoOutcome::Cancelled;
        }
        code = dlg.CodeFile();
    }
    if (!hooks.newDocumentWithCode || !hooks.newDocumentWithCode(code)) return ImportIsoOutcome::NoDocument;
    return ImportIsoOutcome::Imported;
}

}  // namespace vektrum
