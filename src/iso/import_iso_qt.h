// File > Импорт > "ISO" (command 132): asks for the ISO program, checks that it opens, runs the
// parameter dialog and hands the produced code file to a new document. The main window supplies
// the steps that belong to it (the file dialog, the new document) as hooks, so the command runs
// the same with scripted steps in tests.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "iso/iso_import_dlg.h"

class QWidget;

namespace vektrum {

struct ImportIsoHooks {
    // The open-file dialog; an empty result means the user cancelled. Default: a standard
    // open-file dialog without a filter, owned by the parent.
    std::function<QString(QWidget* parent)> chooseFile;
    // Runs the parameter dialog modally; returns its result code. Default: exec().
    std::function<int(CIsoImportDlg& dlg)> runDialog;
    // Makes a new document (the application's NewDocument) and loads the code file's bytes into
    // it (LoadCodeFile: block lines after the header line, marked modified). Returns false when
    // no document window came of it.
    std::function<bool(const std::string& codeFile)> newDocumentWithCode;
    // Messages and the question; empty members fall back to message boxes owned by the parent.
    ImportPrompts prompts;
};

enum class ImportIsoOutcome {
    Cancelled,   // the file dialog or the parameter dialog was cancelled
    CannotOpen,  // "Не могу открыть файл '…'." was shown
    Refused,     // the conversion refused the program (its message was shown)
    NoDocument,  // converted, but no new document window came of it
    Imported,    // a new document holds the imported program
};

ImportIsoOutcome OnImportIso(QWidget* parent, ImportIsoHooks hooks);

}  // namespace vektrum
