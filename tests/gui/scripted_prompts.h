// The prompts of the GUI tests: answers from queues, every question and message recorded. A
// question nobody scripted an answer for fails the test.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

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
    std::deque<QString> dncPaths;  // answers of the DNC code's save prompt
    std::vector<int> axisDialogs;
    std::deque<int> axisAnswers;
    std::function<void()> whileAxisDialogOpen;  // runs as if the user acted meanwhile
    std::deque<std::optional<SignFlags>> signAnswers;
    std::vector<Shown> informs;
    // Sets up the printer when no default printer is set up; unset, the question fails.
    std::function<bool(QPrinter&, QWidget*)> askPrinter;

    void ShowError(QWidget* owner, const QString& caption, const QString& text) override {
        errors.push_back({caption, text, owner});
    }
    void Inform(QWidget* owner, const QString& caption, const QString& text) override {
        informs.push_back({caption, text, owner});
    }
    Answer AskYesNoCancel(QWidget* owner, const QString& caption, const QString& text) override {
        questions.push_back({caption, text, owner});
        return Next(answers, Answer::Cancel);
    }
    Answer AskYesNo(QWidget* owner, const QString& caption, const QString& text) override {
        questions.push_back({caption, text, owner});
        return Next(answers, Answer::No);
    }
    Answer AskYesNoError(QWidget* owner, const QString& caption, const QString& text) override {
        questions.push_back({caption, text, owner});
        return Next(answers, Answer::No);
    }
    std::optional<SaveTarget> AskSaveFile(QWidget*, const QString&, const QString& proposed) override {
        proposedNames.push_back(proposed);
        if (saveTargets.empty()) {
            ADD_FAILURE() << "a save prompt was not expected";
            return std::nullopt;
        }
        const bool cancelled = !saveTargets.front().has_value();
        const SaveTarget t = cancelled ? SaveTarget{} : *saveTargets.front();
        saveTargets.pop_front();
        if (cancelled) return std::nullopt;
        return t;
    }
    QString AskOpenFile(QWidget*) override { return openPath; }
    QString AskSaveDncFile(QWidget*) override { return Next(dncPaths, QString()); }
    int AskAxisDialog(QWidget*, int dialogId) override {
        axisDialogs.push_back(dialogId);
        if (whileAxisDialogOpen) whileAxisDialogOpen();
        return Next(axisAnswers, 0);
    }
    std::optional<SignFlags> AskSigns(QWidget*) override {
        return Next(signAnswers, std::optional<SignFlags>());
    }
    bool AskPrinter(QPrinter& printer, QWidget* owner) override {
        if (!askPrinter) {
            ADD_FAILURE() << "a printer question was not expected";
            return false;
        }
        return askPrinter(printer, owner);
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

}  // namespace vektrum::test
