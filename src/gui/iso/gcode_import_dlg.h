// "Импорт G-кода (CAM)": the parameters of the conversion of CAM G-code (units per mm, rapid
// feed, chord tolerance) and the ISO import's three machine parameters. Its OK button converts
// the program, lists the skipped words, and runs the ISO import on the converted records.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <string>

#include "gui/iso/iso_import_dlg.h"

class QLineEdit;
class QPushButton;
class QWidget;

namespace vektrum {

// The six fields as the user typed them; remembered between imports by the caller.
struct GcodeImportTexts {
    QString unitsPerMm = QStringLiteral("100");
    QString rapidFeed = QStringLiteral("1000");
    QString chordTol = QStringLiteral("0.01");
    QString maxFrequency, brakeTime, maxJump;  // A, T, J: as in the ISO import, empty at first
};

class CGcodeImportDlg : public QDialog {
    Q_OBJECT
public:
    enum Field { kUnitsPerMm, kRapidFeed, kChordTol, kMaxFrequency, kBrakeTime, kMaxJump, kFieldCount };

    // `showWarnings` gets the list of skipped words before the import runs and returns true to
    // go on (false keeps the dialog open). Empty prompts fall back to message boxes.
    CGcodeImportDlg(QString gcodePath, const GcodeImportTexts& texts, ImportPrompts prompts,
                    std::function<bool(const QString& warnings)> showWarnings, QWidget* parent = nullptr);

    const std::string& CodeFile() const { return codeFile_; }  // once ended with Accepted
    bool Refused() const { return refused_; }                  // ended because the program was refused
    GcodeImportTexts Texts() const;

    QLineEdit* Edit(Field f) const { return edits_[f]; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    void accept() override;

private:
    void Focus(Field f);

    QString path_;
    ImportPrompts prompts_;
    std::function<bool(const QString&)> showWarnings_;
    std::string codeFile_;
    bool refused_ = false;
    std::array<QLineEdit*, kFieldCount> edits_{};
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// A warning box (caption "Предупреждение") with OK and Cancel; true for OK.
bool ShowWarningsBox(QWidget* owner, const QString& warnings);

// File > Импорт > "G-код (CAM)...": asks for the program, runs the dialog with the remembered
// fields, remembers them, and hands the produced code file to a new document.
struct ImportGcodeHooks {
    std::function<QString(QWidget* parent)> chooseFile;  // default: an open-file dialog for G-code
    std::function<int(CGcodeImportDlg& dlg)> runDialog;  // default: exec()
    std::function<bool(const std::string& codeFile)> newDocumentWithCode;
    ImportPrompts prompts;
    std::function<bool(const QString& warnings)> showWarnings;  // default: ShowWarningsBox
    std::function<GcodeImportTexts()> loadTexts;                // default: GcodeImportTexts{}
    // Called with the fields whenever the conversion ran (imported or refused).
    std::function<void(const GcodeImportTexts&)> saveTexts;
};

ImportIsoOutcome OnImportGcode(QWidget* parent, ImportGcodeHooks hooks);

}  // namespace vektrum
