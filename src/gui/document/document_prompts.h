// The document's dialogue with the user: Save As (the name and type asked for), the question
// about unsaved work before a window closes, and the message box of a failed open or save.
#pragma once

#include <QString>

class QWidget;

namespace vektrum {

class CVektrumDoc;
class Prompts;
struct DocOutcome;

// Shows the message of a failed outcome (nothing for a success).
void ShowFailure(Prompts& prompts, QWidget* owner, const DocOutcome& outcome);

// Save As when `path` is empty (asks for name and type), otherwise a save under `path` with the
// document's own type. False when cancelled or failed (the message has been shown).
bool SaveDocument(CVektrumDoc& doc, Prompts& prompts, QWidget* owner, const QString& path = {});

// Before closing: true to go on. With unsaved changes the user is asked whether to save them
// (Yes saves, No discards, Cancel stops the closing).
bool SaveModified(CVektrumDoc& doc, Prompts& prompts, QWidget* owner);

}  // namespace vektrum
