// One language and the small things: Qt's own dialogs in Russian, the program's file types
// offered first, the Russian name of the document type, the sign-change dialog's whole
// caption, "+/-" of a four-axis program, the program's icon on every window, and the ISO
// parameters' help.
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include "core/formats/code_file.h"
#include "gui/document/enter_dlg.h"
#include "gui/document/sign_dlg.h"
#include "gui/iso/iso_import_dlg.h"
#include "gui/shell/dialog_prompts.h"
#include "gui/shell/resources_qt.h"
#include "gui/shell/translation_qt.h"
#include "gui/shell/vektrum_app.h"
#include "gui_fixture.h"

namespace vektrum::test {
namespace {

template <class T>
void WhenModal(std::function<void(T*)> act) {
    QTimer::singleShot(0, [act] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) act(w);
    });
}

class LanguageTest : public GuiTest {};

// With Qt's Russian translation installed, whatever the locale, Qt's standard buttons, the
// file dialog's replace question and the print dialog speak Russian.
TEST_F(LanguageTest, QtsOwnDialogsSpeakRussian) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTranslator* russian = shell::InstallQtRussian(*qApp);
    ASSERT_NE(russian, nullptr) << "Qt's Russian translation (qt6-translations-l10n) is not installed";
    QMessageBox box(QMessageBox::Question, "t", "q",
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "Отмена");
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove('&'), "Нет");
    const QString replace =
        QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
            .arg("prog.nc");
    EXPECT_TRUE(replace.startsWith("prog.nc уже существует")) << replace.toStdString();
    QPrinter printer;
    QPrintDialog print(&printer);
    EXPECT_EQ(print.windowTitle(), "Печать");
    QCoreApplication::removeTranslator(russian);
    delete russian;
    QLocale::setDefault(QLocale::system());
}

// File dialogs offer the program's types before all files; the import's is titled for it.
TEST_F(LanguageTest, FileDialogsOfferTheProgramsTypesFirst) {
    QtPrompts real;
    QString title;
    QStringList filters;
    auto look = [&](QFileDialog* d) {
        title = d->windowTitle();
        filters = d->nameFilters();
        d->reject();
    };
    WhenModal<QFileDialog>(look);
    EXPECT_TRUE(real.AskOpenFile(main.get()).isEmpty());
    EXPECT_EQ(title, "Открыть");
    EXPECT_EQ(filters, QStringList({"Программы ДЛК-9 (*.nc *.tnc)", "Все файлы (*)"}));

    WhenModal<QFileDialog>(look);
    EXPECT_EQ(OnImportIso(main.get(), real, ImportIsoHooks{}), ImportIsoOutcome::Cancelled);
    EXPECT_EQ(title, "Импорт программы в коде ISO");
    EXPECT_EQ(filters, QStringList({"Программы ISO (*.iso *.txt *.nc)", "Все файлы (*)"}));
}

// A four-axis program shows "00" in "+/-", opened from a code file or a text or made new.
TEST_F(LanguageTest, FourAxisProgramShowsBothSignDigits) {
    const std::string text = std::string(kHeaderLine) + Block({.x = "+0001", .a = "+0002", .signs = "00"});
    struct Case {
        const char* name;
        std::function<CChildFrame*()> open;
    };
    const Case cases[] = {
        {"new", [this] { return NewDoc(); }},
        {"code_file", [&] { return Open(WriteFile("four.nc", WriteCodeFile(text, AxisSet::Four))); }},
        {"text", [&] { return Open(WriteFile("four.tnc", text)); }},
    };
    for (const Case& c : cases) {
        main->Panel()->RestoreState(StartPanelState());  // "+/-" one digit, A off
        ASSERT_NE(c.open(), nullptr) << c.name;
        EXPECT_TRUE(main->Panel()->CheckBox(PanelField::A)->isChecked()) << c.name;
        EXPECT_EQ(main->Panel()->Field(PanelField::Signs)->text(), "00") << c.name;
    }
}

TEST_F(LanguageTest, SignDialogHasRoomForItsWholeCaption) {
    CSignDlg dlg(main.get());
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Изменение знака координат");
    EXPECT_GE(dlg.width(), dlg.fontMetrics().horizontalAdvance(dlg.windowTitle()) + 100);
}

// The program's icon is every window's from the start: a message before the main window too.
TEST_F(LanguageTest, ProgramIconBeforeTheMainWindow) {
    QApplication::setWindowIcon(QIcon());
    CVektrumApp app(prompts);
    QMessageBox early(QMessageBox::Critical, "Ошибка", "x");
    EXPECT_EQ(early.windowIcon().pixmap(32).toImage(), shell::ProgramIcon().pixmap(32).toImage());
}

TEST_F(LanguageTest, IsoParametersTellThatJMustBeBelowA) {
    CIsoImportDlg dlg("", prompts);
    QLineEdit* jump = dlg.Edit(CIsoImportDlg::kEditMaxJump);
    ASSERT_NE(jump, nullptr);
    EXPECT_TRUE(jump->toolTip().contains("J должно быть меньше A")) << jump->toolTip().toStdString();
    EXPECT_TRUE(jump->whatsThis().contains("J должно быть меньше A"));
}

}  // namespace
}  // namespace vektrum::test
