// Shared by the shell's GUI tests: a main window per test with scripted prompts and an empty
// settings folder, temporary files and block lines.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "block_lines.h"
#include "core/formats/program_text.h"
#include "gui/document/vektrum_doc.h"
#include "gui/scripted_prompts.h"
#include "gui/shell/app_settings.h"
#include "gui/shell/child_frame.h"
#include "gui/shell/document_area.h"
#include "gui/shell/main_frame.h"

namespace vektrum::test {

// Each call builds a new QSettings on the same user-scope INI store, so a value written through
// one call is read back by the next call and by the program's own settings functions.
inline QSettings TestSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brolvik"),
                     QStringLiteral("Vektrum"));
}

// Each test gets a shown main window built on the scripted prompts and empty settings, plus a
// temporary folder that is removed with the fixture.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing before the window is built means every test starts from empty settings, which
        // the frame tests expect to read as both toggles on.
        TestSettings().clear();
        main = std::make_unique<CMainFrame>(prompts);
        main->show();
    }
    void TearDown() override {
        // Every open document is marked unmodified before the window is destroyed, so no frame is
        // torn down while it still counts as modified.
        for (CChildFrame* f : main->Documents()->Frames()) f->GetDocument()->SetModifiedFlag(false);
        main.reset();
        // Clearing again keeps anything a test wrote from reaching the next test.
        TestSettings().clear();
    }

    CChildFrame* NewDoc() { return main->Documents()->NewDocument(); }
    CChildFrame* Open(const QString& path) { return main->Documents()->OpenDocumentFile(path); }
    CChildFrame* Active() const { return main->ActiveFrame(); }

    // A failed open is reported as a test failure, but the path is still returned so the test can
    // go on.
    QString WriteFile(const QString& name, std::string_view bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }
    static std::string ReadFile(const QString& path) {
        QFile f(path);
        // A missing or unreadable file gives a marker text instead of an empty string, so a
        // comparison with empty content cannot pass by accident.
        if (!f.open(QIODevice::ReadOnly)) return "<missing>";
        const QByteArray b = f.readAll();
        return std::string(b.constData(), static_cast<std::size_t>(b.size()));
    }

    // Declared before the window, so the window is destroyed first and never outlives the prompts
    // it was built with.
    ScriptedPrompts prompts;
    std::unique_ptr<CMainFrame> main;
    QTemporaryDir dir;
};

}  // namespace vektrum::test
