// What the import dialogs share while their OK button runs the conversion: the wait cursor
// and the import's question asked through the prompts.
#pragma once

#include <QApplication>
#include <QString>
#include <string_view>

#include "core/iso/import_questions.h"
#include "gui/widgets/prompts.h"

class QWidget;

namespace vektrum {

// The wait cursor for as long as the conversion runs; lifted while a message box is up.
class WaitCursor {
public:
    WaitCursor() { Set(); }
    ~WaitCursor() { Lift(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void Set() {
        if (!on_) QApplication::setOverrideCursor(Qt::WaitCursor);
        on_ = true;
    }
    void Lift() {
        if (on_) QApplication::restoreOverrideCursor();
        on_ = false;
    }

private:
    bool on_ = false;
};

class PromptQuestions final : public iso::ImportQuestions {
public:
    PromptQuestions(Prompts& prompts, QWidget* owner, WaitCursor& cursor)
        : prompts_(prompts), owner_(owner), cursor_(cursor) {}
    bool ContinueAboveMaxFrequency(std::string_view message) override {
        cursor_.Lift();
        const bool yes = prompts_.AskYesNoError(
                             owner_, kErrorCaption,
                             QString::fromUtf8(message.data(), qsizetype(message.size()))) == Answer::Yes;
        cursor_.Set();
        return yes;
    }

private:
    Prompts& prompts_;
    QWidget* owner_;
    WaitCursor& cursor_;
};

}  // namespace vektrum
