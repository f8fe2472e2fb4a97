/*
 * Builds and lists the DNC code of the document's text, asking the user which axis to add or
 * remove through a question object that the core conversion calls back. BuildDncCode skips a run
 * when one is already waiting for the user, or when the document revision, the panel's axis set
 * and the remembered axis choice match the last build. Otherwise it converts, keeps the choice the
 * conversion settled on, swaps in the new code and reports any failure after the new code is
 * listed. CompleteCode hands out the code only while that same key still holds and the conversion
 * reached Done.
 */
#include "gui/listings/dnc_view.h"

#include <QApplication>

#include "gui/document/vektrum_doc.h"
#include "gui/widgets/command_ids.h"
#include "gui/widgets/prompts.h"

namespace vektrum::inline gui::inline listings {
namespace {

// The axis question through the program's prompts, with the arrow cursor while it is open.
class DialogAxisQuestion final : public AxisQuestion {
public:
    DialogAxisQuestion(Prompts& prompts, QWidget* owner) : prompts_(prompts), owner_(owner) {}
    std::optional<Axis> AskAdd() override {
        const int r = Ask(cmd::kAddAxisDialog);
        // Maps the button's command number to an axis counting from 1: kAddAxisX gives value 1 and
        // kAddAxisA gives 4. Any other result, such as 0 from closing the dialog, means no answer.
        if (r >= cmd::kAddAxisX && r <= cmd::kAddAxisA) return static_cast<Axis>(r - cmd::kAddAxisX + 1);
        return std::nullopt;
    }
    std::optional<Axis> AskRemove() override {
        const int r = Ask(cmd::kRemoveAxisDialog);
        if (r >= cmd::kRemoveAxisX && r <= cmd::kRemoveAxisB)
            return static_cast<Axis>(r - cmd::kRemoveAxisX + 1);
        return std::nullopt;
    }

private:
    int Ask(int dialog) {
        // The arrow cursor is pushed over the wait cursor that BuildDncCode set, so the dialog can
        // be used. Restoring it pops the stack back to the wait cursor.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        const int r = prompts_.AskAxisDialog(owner_, dialog);
        QApplication::restoreOverrideCursor();
        return r;
    }
    Prompts& prompts_;
    QWidget* owner_;
};

}  // namespace

CDncView::CDncView(CVektrumDoc* doc, DocPanel* panel, Prompts& prompts, QWidget* parent)
    : LineViewWidget(parent),
      doc_(doc),
      panel_(panel),
      prompts_(prompts),
      code_(std::make_unique<DncCode>()) {
    SetSource(code_.get());
}

void CDncView::BuildDncCode() {
    if (busy_) return;  // a run is waiting for the user: do not start another
    const AxisSet axes = panel_ ? panel_->Axes() : AxisSet::Three;
    if (built_ && *built_ == Key{doc_->Revision(), axes, choice_}) return;
    const std::string& text = doc_->Text();
    if (text.empty()) return;  // the view keeps what it showed
    // busy_ stays set for the whole conversion because the axis question runs a modal event loop,
    // and that loop can call BuildDncCode again.
    busy_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DialogAxisQuestion question(prompts_, this);
    auto code = std::make_unique<DncCode>(core::BuildDncCode(text, axes, choice_, &question));
    QApplication::restoreOverrideCursor();
    // An Unchanged result keeps the previous code, choice and key, so the next call tries the
    // conversion again.
    if (code->status == DncStatus::Unchanged) {
        busy_ = false;
        return;
    }
    // The key is stored with the choice the conversion returned, not the one it started with, so a
    // later call with the same state counts as already built.
    choice_ = code->choice;
    // The failure is copied before `code` is moved into code_. It is shown only after the new code
    // is listed and codeBuilt has been emitted.
    const std::optional<DncFailure> failure = code->failure;
    code_ = std::move(code);
    built_ = Key{doc_->Revision(), axes, choice_};
    ++builds_;
    SetSource(code_.get());
    emit codeBuilt();
    if (failure)
        prompts_.ShowError(this, QString::fromUtf8(kDncFailureCaption),
                           QString::fromStdString(failure->message()));
    busy_ = false;
}

const DncCode* CDncView::CompleteCode() const {
    const DncCode* code = Code();
    const AxisSet axes = panel_ ? panel_->Axes() : AxisSet::Three;
    // If the revision, axis set or choice has changed since the build, this returns nullptr even
    // though Code() still returns the old listing.
    if (!code || !built_ || *built_ != Key{doc_->Revision(), axes, choice_}) return nullptr;
    return code->status == DncStatus::Done ? code : nullptr;
}

}  // namespace vektrum::inline gui::inline listings
