// Shared by the shell's GUI tests: prompts with scripted answers, a main window per test
// with an empty settings folder, temporary files and block lines.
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

#include "gui/document/vektrum_doc.h"
#include "core/formats/program_text.h"
#include "gui/shell/app_settings.h"
#include "gui/shell/child_frame.h"
#include "gui/shell/document_area.h"
#include "gui/shell/main_frame.h"
#include "gui/widgets/prompts.h"

namespace vektrum::test {

// Answers from queues; every question asked is recorded. An unexpected question fails.
class ScriptedPrompts : public Prompts {
public:
    struct Shown {
        QString caption, text;
        QWidget* owner;
    };
    std::vector<Shown> errors;
    std::vector<Shown> questions;
    std::deque<Answer> answers;
    std::vector<QString> proposedNames;
    std::deque<std::optional<SaveTarget>> saveTargets;
    QString openPath;
    std::vector<int> axisDialogs;
    std::deque<int> axisAnswers;
    std::function<void()> whileAxisDialogOpen;  // runs as if the user acted meanwhile
    std::deque<std::optional<SignFlags>> signAnswers;

    void ShowError(QWidget* owner, const QString& caption, const QString& text) override {
        errors.push_back({caption, text, owner});
    }
    Answer AskYesNoCancel(QWidget* owner, const QString& caption, const QString& text) override {
        questions.push_back({caption, text, owner});
        return Next(answers, Answer::Cancel);
    }
    Answer AskYesNo(QWidget* owner, const QString& caption, const QString& text) override {
        questions.push_back({caption, text, owner});
        return Next(answers, Answer::No);
    }
    std::optional<SaveTarget> AskSaveFile(QWidget*, const QString&, const QString& proposed) override {
        proposedNames.push_back(proposed);
        if (saveTargets.empty()) {
            ADD_FAILURE() << "a save prompt was not expected";
            return std::nullopt;
        }
        std::optional<SaveTarget> t = std::move(saveTargets.front());
        saveTargets.pop_front();
        return t;
    }
    QString AskOpenFile(QWidget*) override { return openPath; }
    int AskAxisDialog(QWidget*, int dialogId) override {
        axisDialogs.push_back(dialogId);
        if (whileAxisDialogOpen) whileAxisDialogOpen();
        return Next(axisAnswers, 0);
    }
    std::optional<SignFlags> AskSigns(QWidget*) override {
        return Next(signAnswers, std::optional<SignFlags>());
    }

private:
    template <class T>
    static T Next(std::deque<T>& q, T fallback) {
        if (q.empty()) {
            ADD_FAILURE() << "a prompt was not expected";
            return fallback;
        }
        T v = q.front();
        q.pop_front();
        return v;
    }
};

inline QSettings TestSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brolvik"),
                     QStringLiteral("Vektrum"));
}

// A block line: values placed at their columns of the line template.
struct BlockFields {
    const char* number = "1";
    const char* x = "+0000";
    const char* y = "+0000";
    const char* z = "+0000";
    const char* a = "";
    const char* b = "";
    const char* signs = "0";
    const char* f = "000";
    const char* p = "0";
    const char* end = "K";
};
inline std::string Block(const BlockFields& v) {
    std::string l(kLineTemplate);
    auto put = [&l](std::size_t col, const char* s) { l.replace(col, std::string_view(s).size(), s); };
    put(col::kNumber, v.number);
    put(col::kX, v.x);
    put(col::kY, v.y);
    put(col::kZ, v.z);
    put(col::kA, v.a);
    put(col::kB, v.b);
    put(col::kSign1, v.signs);
    put(col::kF, v.f);
    put(col::kP, v.p);
    put(col::kEnd, v.end);
    l[col::kK] = CheckDigit(l);
    return l;
}

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestSettings().clear();
        SetPrompts(&prompts);
        main = std::make_unique<CMainFrame>();
        main->show();
    }
    void TearDown() override {
        for (CChildFrame* f : main->Documents()->Frames()) f->GetDocument()->SetModifiedFlag(false);
        main.reset();
        SetPrompts(nullptr);
        TestSettings().clear();
    }

    CChildFrame* NewDoc() { return main->Documents()->NewDocument(); }
    CChildFrame* Open(const QString& path) { return main->Documents()->OpenDocumentFile(path); }
    CChildFrame* Active() const { return main->ActiveFrame(); }

    QString WriteFile(const QString& name, std::string_view bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }
    static std::string ReadFile(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return "<missing>";
        const QByteArray b = f.readAll();
        return std::string(b.constData(), static_cast<std::size_t>(b.size()));
    }

    ScriptedPrompts prompts;
    std::unique_ptr<CMainFrame> main;
    QTemporaryDir dir;
};

}  // namespace vektrum::test
