/*
 * A dialog for the three machine parameters of the ISO import. It checks none of them itself but
 * leaves that to ImportIso, and stays open when the import names a bad parameter. accept() runs
 * the import on a worker through run_. It stores the program on success, rejects plainly on
 * cancel, focuses the named field on a parameter failure, and ends as refused otherwise.
 * OnImportIso asks for a file, probes it, runs the dialog through the hooks, and passes the
 * program to a new document.
 */
#include "gui/iso/iso_import_dlg.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/formats/file_io.h"
#include "core/formats/open_file.h"
#include "gui/iso/import_run.h"
#include "gui/widgets/prompts.h"

namespace vektrum::inline gui::inline import_ui {

namespace {

constexpr int kEditMaxLength = 1000;

}  // namespace

CIsoImportDlg::CIsoImportDlg(std::string isoPath, Prompts& prompts, QWidget* parent)
    : QDialog(parent), isoPath_(std::move(isoPath)), prompts_(prompts) {
    setWindowTitle(QStringLiteral("Импорт программы в коде ISO"));
    setObjectName(QStringLiteral("dlg%1").arg(kTemplateId));

    static const char* const kLabels[3] = {
        "Введите максимальную допутимую частоту станка (0.17-8333): ",
        "Введите время торможения (0.1-4): ",
        "Введите максимально допустимый скачок частоты подачи (0.17-8333): ",
    };
    static const char* const kTips[3] = {
        "Максимальная частота станка A, от 0.17 до 8333",
        "Время торможения T в секундах, от 0.1 до 4",
        "Максимальный скачок частоты подачи J, от 0.17 до 8333; J должно быть меньше A",
    };
    static const char* const kWhatsThis[3] = {
        "<b>Максимальная частота (A)</b><br>Наибольшая частота подачи, которую допускает станок, от 0.17 до "
        "8333. Дробная часть вводится через точку.",
        "<b>Время торможения (T)</b><br>Время разгона и торможения в секундах, от 0.1 до 4.",
        "<b>Скачок частоты (J)</b><br>Наибольший допустимый скачок частоты подачи от кадра к кадру, от 0.17 "
        "до "
        "8333. J должно быть меньше A: число ступеней разгона получается из A / J.",
    };
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(14);
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromUtf8(kLabels[i]));
        auto* edit = new QLineEdit;
        // The edits are named from kEditMaxFrequency upwards, which is the numbering that Edit(id)
        // accepts.
        edit->setObjectName(QStringLiteral("edit%1").arg(kEditMaxFrequency + i));
        edit->setMaxLength(kEditMaxLength);
        edit->setMinimumWidth(140);
        edit->setToolTip(QString::fromUtf8(kTips[i]));
        edit->setWhatsThis(QString::fromUtf8(kWhatsThis[i]));
        label->setBuddy(edit);
        grid->addWidget(label, i, 0);
        grid->addWidget(edit, i, 1);
        edits_[i] = edit;
    }

    ok_ = new QPushButton(QStringLiteral("OK"));
    ok_->setObjectName(QStringLiteral("button1"));
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"));
    cancel_->setObjectName(QStringLiteral("button2"));
    cancel_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, &CIsoImportDlg::accept);
    connect(cancel_, &QPushButton::clicked, this, &CIsoImportDlg::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(24, 20, 24, 14);
    top->addLayout(grid);
    top->addSpacing(10);
    top->addLayout(buttons);
    setFixedSize(sizeHint());
}

QLineEdit* CIsoImportDlg::Edit(int id) const {
    // An id outside kEditMaxFrequency..kEditMaxJump gives nullptr; otherwise it is an offset, so
    // kEditMaxFrequency + 1 gives the brake time edit.
    if (id < kEditMaxFrequency || id > kEditMaxJump) return nullptr;
    return edits_[id - kEditMaxFrequency];
}

void CIsoImportDlg::accept() {
    // The cursor is set before anything runs; the questions and the progress bar lift it as
    // needed.
    WaitCursor cursor;
    iso::ImportParamTexts params;
    params.maxFrequency = edits_[0]->text().toStdString();
    params.brakeTime = edits_[1]->text().toStdString();
    params.maxJump = edits_[2]->text().toStdString();

    // Messages and questions go to the parent when there is one.
    QWidget* owner = parentWidget() ? parentWidget() : this;
    PromptQuestions questions(prompts_, owner, cursor);
    iso::ImportResult result = run_.Run(
        cursor,
        [&](iso::ImportProgress& progress) {
            iso::ImportOptions options;
            options.progress = &progress;
            options.output = iso::ImportOutput::ProgramText;
            // isoPath_ already holds the locally encoded file name.
            return iso::ImportIso(isoPath_, params, questions, options);
        },
        [this](QProgressDialog* bar) { emit progressShown(bar); });
    // Lifted before any message is shown.
    cursor.Lift();

    if (result.ok()) {
        program_ = {std::move(result.programText), result.blocks};
        QDialog::accept();
        return;
    }
    if (result.failure == iso::ImportFailure::Cancelled) {
        // refused_ stays false, so OnImportIso returns Cancelled.
        QDialog::reject();  // as if Cancel had been pressed: no document, nothing written
        return;
    }
    if (!result.message.empty())
        prompts_.ShowError(owner, kErrorCaption, QString::fromStdString(result.message));
    if (iso::IsParameterFailure(result.failure)) {
        // MaxFrequency maps to edit 0, BrakeTime to edit 1, and any other parameter failure to
        // edit 2.
        const int which = result.failure == iso::ImportFailure::MaxFrequency ? 0
                          : result.failure == iso::ImportFailure::BrakeTime  ? 1
                                                                             : 2;
        edits_[which]->setFocus();
        // The text is selected so the user can retype it.
        edits_[which]->selectAll();
        return;  // stays open for correction
    }
    // Every other failure is a refusal, so OnImportIso returns Refused.
    refused_ = true;
    QDialog::reject();
}

void CIsoImportDlg::reject() {
    // While the import runs, Cancel, Escape and closing only ask it to stop; accept then ends the
    // dialog.
    if (run_.Running()) return run_.Cancel();
    QDialog::reject();
}

ImportIsoOutcome OnImportIso(QWidget* parent, Prompts& prompts, ImportIsoHooks hooks) {
    // By default the dialog runs modally.
    if (!hooks.runDialog) hooks.runDialog = [](CIsoImportDlg& dlg) { return dlg.exec(); };

    const QString path = prompts.AskImportFile(parent, QStringLiteral("Импорт программы в коде ISO"),
                                               QStringLiteral("Программы ISO (*.iso *.txt *.nc)"));
    // An empty path means the file question was cancelled.
    if (path.isEmpty()) return ImportIsoOutcome::Cancelled;

    if (!ProbeImportFile(parent, prompts, path)) return ImportIsoOutcome::CannotOpen;

    ImportedProgram program;
    {
        // The dialog receives the file name already encoded for the local file system.
        CIsoImportDlg dlg(QFile::encodeName(path).toStdString(), prompts, parent);
        if (hooks.runDialog(dlg) != QDialog::Accepted) {
            return dlg.Refused() ? ImportIsoOutcome::Refused : ImportIsoOutcome::Cancelled;
        }
        // The program is moved out before the dialog is destroyed at the end of the block.
        program = std::move(dlg.Program());
    }
    // A missing hook also counts as no document.
    if (!hooks.newDocumentWithProgram || !hooks.newDocumentWithProgram(program))
        return ImportIsoOutcome::NoDocument;
    return ImportIsoOutcome::Imported;
}

}  // namespace vektrum::inline gui::inline import_ui
