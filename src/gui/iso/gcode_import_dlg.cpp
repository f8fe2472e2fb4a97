/*
 * A dialog collects six texts, three for the G-code conversion and three for the ISO import.
 * accept() checks the conversion fields first, then the import fields, then reads the file,
 * converts it to records, asks whether to continue if words were skipped, and runs the import on a
 * worker through run_. Success stores program_ and accepts; a read, conversion or import failure
 * sets refused_ and rejects; a cancelled import rejects plainly. OnImportGcode wraps the dialog:
 * it asks for a file, probes it, runs the dialog through the hooks, saves the texts on acceptance
 * or refusal, and hands the program to a new document.
 */
#include "gui/iso/gcode_import_dlg.h"

#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/formats/file_io.h"
#include "core/formats/open_file.h"
#include "core/iso/gcode_convert.h"
#include "core/iso/import_driver.h"
#include "core/iso/import_params.h"
#include "gui/iso/import_run.h"
#include "gui/widgets/prompts.h"

namespace vektrum::inline gui::inline import_ui {
namespace {

// Character limit for each of the six edits.
constexpr int kEditMaxLength = 1000;

// Indexed by Field. The first three entries label the conversion group and the last three label
// the machine group.
const char* const kLabels[CGcodeImportDlg::kFieldCount] = {
    "Единиц станка на миллиметр (0.001-10000): ",
    "Подача быстрых перемещений G0, мм/мин (1-100000): ",
    "Допуск хорды дуги, мм (0.0001-10): ",
    "Введите максимальную допутимую частоту станка (0.17-8333): ",
    "Введите время торможения (0.1-4): ",
    "Введите максимально допустимый скачок частоты подачи (0.17-8333): ",
};

// A whole number as typed: blanks around it, a point or a comma before the fraction.
bool ParseField(const QString& text, double& value) {
    // Commas become points and the C locale parses, so "0,01" and " 0.01 " both read as 0.01
    // whatever the system locale is.
    bool ok = false;
    value = QLocale::c().toDouble(text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    return ok;
}

}  // namespace

CGcodeImportDlg::CGcodeImportDlg(QString gcodePath, const GcodeImportTexts& texts, Prompts& prompts,
                                 QWidget* parent)
    : QDialog(parent), path_(std::move(gcodePath)), prompts_(prompts) {
    setWindowTitle(QStringLiteral("Импорт G-кода (CAM)"));
    setObjectName(QStringLiteral("dlgGcodeImport"));

    // In the same order as Field and kLabels.
    const QString initial[kFieldCount] = {texts.unitsPerMm,   texts.rapidFeed, texts.chordTol,
                                          texts.maxFrequency, texts.brakeTime, texts.maxJump};
    QGridLayout* grids[2] = {new QGridLayout, new QGridLayout};
    for (int i = 0; i < kFieldCount; ++i) {
        auto* label = new QLabel(QString::fromUtf8(kLabels[i]));
        auto* edit = new QLineEdit(initial[i]);
        edit->setObjectName(QStringLiteral("edit%1").arg(i));
        edit->setMaxLength(kEditMaxLength);
        edit->setFixedWidth(140);  // the same column in both groups
        label->setBuddy(edit);
        // Fields 0 to 2 go to the first grid and the rest to the second; i % 3 is the row, so
        // kBrakeTime (4) lands in row 1 of the second grid.
        QGridLayout* grid = grids[i < kMaxFrequency ? 0 : 1];
        grid->addWidget(label, i % 3, 0);
        grid->addWidget(edit, i % 3, 1);
        edits_[static_cast<std::size_t>(i)] = edit;
    }
    // The label column takes the spare width, keeping the edits at the right.
    for (QGridLayout* grid : grids) grid->setColumnStretch(0, 1);
    auto* conversion = new QGroupBox(QStringLiteral("Преобразование G-кода"));
    conversion->setLayout(grids[0]);
    auto* machine = new QGroupBox(QStringLiteral("Импорт в код ДЛК-9"));
    machine->setLayout(grids[1]);

    ok_ = new QPushButton(QStringLiteral("OK"));
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"));
    cancel_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, &CGcodeImportDlg::accept);
    connect(cancel_, &QPushButton::clicked, this, &CGcodeImportDlg::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(20, 16, 20, 14);
    top->addWidget(conversion);
    top->addWidget(machine);
    top->addSpacing(6);
    top->addLayout(buttons);
    // The size is fixed from the finished layout.
    setFixedSize(sizeHint());
}

GcodeImportTexts CGcodeImportDlg::Texts() const {
    // In the order of GcodeImportTexts' members.
    return {edits_[kUnitsPerMm]->text(),   edits_[kRapidFeed]->text(), edits_[kChordTol]->text(),
            edits_[kMaxFrequency]->text(), edits_[kBrakeTime]->text(), edits_[kMaxJump]->text()};
}

// Messages are owned by the dialog's parent when it has one, otherwise by the dialog itself.
QWidget* CGcodeImportDlg::Owner() { return parentWidget() ? parentWidget() : this; }

void CGcodeImportDlg::Focus(Field f) {
    edits_[f]->setFocus();
    // Selecting the text lets the user retype the field at once.
    edits_[f]->selectAll();
}

void CGcodeImportDlg::accept() {
    // The conversion's parameters, then the import's, before anything runs.
    iso::GcodeParams params;
    // The first three fields, in Field order.
    double* values[3] = {&params.unitsPerMm, &params.rapidFeed, &params.chordTol};
    for (int i = 0; i < 3; ++i) {
        if (!ParseField(edits_[static_cast<std::size_t>(i)]->text(), *values[i])) *values[i] = -1;
    }
    if (const iso::GcodeParamCheck check = iso::CheckGcodeParams(params); check != iso::GcodeParamCheck::Ok) {
        prompts_.ShowError(Owner(), kErrorCaption, QString::fromStdString(iso::GcodeParamText(check)));
        // Any failed check other than the two named here puts the focus on the chord tolerance.
        Focus(check == iso::GcodeParamCheck::BadUnitsPerMm  ? kUnitsPerMm
              : check == iso::GcodeParamCheck::BadRapidFeed ? kRapidFeed
                                                            : kChordTol);
        return;
    }
    // Kept as strings: they are parsed below for the check, and passed as typed to ImportIsoText
    // later.
    const iso::ImportParamTexts importTexts{edits_[kMaxFrequency]->text().toStdString(),
                                            edits_[kBrakeTime]->text().toStdString(),
                                            edits_[kMaxJump]->text().toStdString()};
    iso::ImportParams checked;
    switch (iso::MakeImportParams(iso::ParseParamText(importTexts.maxFrequency),
                                  iso::ParseParamText(importTexts.brakeTime),
                                  iso::ParseParamText(importTexts.maxJump), checked)) {
        case iso::ParamCheck::Ok:
            break;
        case iso::ParamCheck::BadFirst:
            prompts_.ShowError(Owner(), kErrorCaption, QStringLiteral("Неверно введен первый параметр."));
            // Each bad parameter keeps the dialog open, with the focus on its field.
            return Focus(kMaxFrequency);
        case iso::ParamCheck::BadSecond:
            prompts_.ShowError(Owner(), kErrorCaption, QStringLiteral("Неверно введен второй параметр."));
            return Focus(kBrakeTime);
        case iso::ParamCheck::BadThird:
            prompts_.ShowError(Owner(), kErrorCaption, QStringLiteral("Неверно введен третий параметр."));
            return Focus(kMaxJump);
    }

    // The wait cursor starts here, and every message box below lifts it first.
    WaitCursor cursor;
    const std::string path = QFile::encodeName(path_).toStdString();
    FileBytes file = ReadWholeFile(path);
    if (!file.ok()) {
        cursor.Lift();
        prompts_.ShowError(Owner(), kErrorCaption, QString::fromStdString(MsgCannotRead(path, file.error)));
        // A file that cannot be read ends the dialog as refused rather than cancelled, so the
        // caller reports Refused and saves the texts.
        refused_ = true;
        return reject();
    }
    const iso::GcodeConversion converted = iso::ConvertGcode(file.bytes, params);
    // Swapping with an empty string frees the file's bytes before the long import, since only
    // converted.records is used from here on.
    std::string().swap(file.bytes);
    if (!converted.ok) {
        cursor.Lift();
        prompts_.ShowError(Owner(), kErrorCaption, QString::fromStdString(converted.message));
        refused_ = true;
        return reject();
    }
    if (!converted.warnings.empty()) {
        QString list = QStringLiteral("При преобразовании пропущено:\r\n");
        // One skipped word per line, after a blank line.
        for (const iso::GcodeWarning& w : converted.warnings)
            list += QStringLiteral("\r\n") + QString::fromStdString(iso::GcodeWarningText(w));
        list += QStringLiteral("\r\n\r\nПродолжить импорт?");
        cursor.Lift();
        // Any answer other than Yes leaves the dialog open, with nothing imported and nothing
        // saved.
        if (prompts_.AskYesNo(Owner(), QStringLiteral("Предупреждение"), list) != Answer::Yes)
            return;  // back to the dialog
        // The cursor comes back for the import.
        cursor.Set();
    }

    // The import's question is asked through the same prompts, owner and cursor.
    PromptQuestions questions(prompts_, Owner(), cursor);
    iso::ImportResult result = run_.Run(
        cursor,
        [&](iso::ImportProgress& progress) {
            iso::ImportOptions options;
            options.progress = &progress;
            options.output = iso::ImportOutput::ProgramText;
            // Runs on the worker thread. It uses converted and importTexts by reference, which
            // holds because Run waits for the worker before returning.
            return iso::ImportIsoText(converted.records, importTexts, questions, options);
        },
        [this](QProgressDialog* bar) { emit progressShown(bar); });
    cursor.Lift();
    if (result.ok()) {
        // The program text is moved out of the result.
        program_ = {std::move(result.programText), result.blocks};
        QDialog::accept();
        return;
    }
    // A cancelled import leaves refused_ false, so OnImportGcode returns Cancelled and does not
    // save the texts.
    if (result.failure == iso::ImportFailure::Cancelled) return QDialog::reject();  // no document
    if (!result.message.empty())
        prompts_.ShowError(Owner(), kErrorCaption, QString::fromStdString(result.message));
    // Any other failure counts as refused, shown with its message when there is one.
    refused_ = true;
    QDialog::reject();
}

void CGcodeImportDlg::reject() {
    // While the import runs, Cancel, Escape and closing only raise the cancel flag; the dialog
    // ends later, from accept.
    if (run_.Running()) return run_.Cancel();
    QDialog::reject();
}

ImportIsoOutcome OnImportGcode(QWidget* parent, Prompts& prompts, ImportGcodeHooks hooks) {
    // By default the dialog runs modally.
    if (!hooks.runDialog) hooks.runDialog = [](CGcodeImportDlg& dlg) { return dlg.exec(); };

    const QString path =
        prompts.AskImportFile(parent, QStringLiteral("Импорт G-кода (CAM)"),
                              QStringLiteral("G-код (*.nc *.ngc *.tap *.gcode *.cnc *.txt)"));
    // An empty path means the file question was cancelled.
    if (path.isEmpty()) return ImportIsoOutcome::Cancelled;
    if (!ProbeImportFile(parent, prompts, path)) return ImportIsoOutcome::CannotOpen;

    ImportedProgram program;
    {
        // The dialog lives only in this block; the program is moved out before the dialog is
        // destroyed.
        CGcodeImportDlg dlg(path, hooks.loadTexts ? hooks.loadTexts() : GcodeImportTexts{}, prompts, parent);
        const int result = hooks.runDialog(dlg);
        // The texts are saved on acceptance or refusal, never on a plain cancel.
        if (hooks.saveTexts && (result == QDialog::Accepted || dlg.Refused())) hooks.saveTexts(dlg.Texts());
        if (result != QDialog::Accepted)
            return dlg.Refused() ? ImportIsoOutcome::Refused : ImportIsoOutcome::Cancelled;
        program = std::move(dlg.Program());
    }
    // A missing hook also counts as no document.
    if (!hooks.newDocumentWithProgram || !hooks.newDocumentWithProgram(program))
        return ImportIsoOutcome::NoDocument;
    return ImportIsoOutcome::Imported;
}

}  // namespace vektrum::inline gui::inline import_ui
