/*
 * Runs the save dialogues through a Prompts object. SaveModified asks Yes/No/Cancel about unsaved
 * work and, on Yes, calls SaveDocument with the document's own path. SaveDocument falls back to
 * Save As when that path is empty. A failed save's outcome goes to ShowFailure, and its false
 * result stops the closing.
 */
#include "gui/document/document_prompts.h"

#include "gui/document/vektrum_doc.h"
#include "gui/widgets/prompts.h"

namespace vektrum::inline gui::inline document {

void ShowFailure(Prompts& prompts, QWidget* owner, const DocOutcome& outcome) {
    if (!outcome.ok) prompts.ShowError(owner, outcome.caption, outcome.message);
}

bool SaveDocument(CVektrumDoc& doc, Prompts& prompts, QWidget* owner, const QString& path) {
    SaveTarget target{path, doc.m_nFileType};
    if (path.isEmpty()) {
        const auto answer = prompts.AskSaveFile(owner, QStringLiteral("Сохранить как"),
                                                StripProgramExtension(doc.ProposedSaveName()));
        // A cancelled Save As writes nothing and returns false, so a close that asked for the save
        // does not go on.
        if (!answer) return false;
        target = *answer;
    }
    const DocOutcome out = doc.DoSave(target.path, target.type);
    ShowFailure(prompts, owner, out);
    return out.ok;
}

bool SaveModified(CVektrumDoc& doc, Prompts& prompts, QWidget* owner) {
    if (!doc.IsModified()) return true;
    switch (prompts.AskYesNoCancel(owner, QStringLiteral("Vektrum"), SaveChangesQuestion(doc.Title()))) {
        case Answer::Yes:
            return SaveDocument(doc, prompts, owner, doc.PathName());
        case Answer::No:
            return true;
        default:
            return false;
    }
}

}  // namespace vektrum::gui::document
