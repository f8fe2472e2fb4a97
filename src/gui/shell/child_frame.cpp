/*
 * Builds one document window from three line views over one document on a tab container, and keeps
 * the views, the title and the shared editing panel in step with that document. The constructor
 * wires the document's signals to title updates and listing rebuilds, and it wires tab changes to
 * rebuilding the shown listing, marking listings in the PageLink and re-emitting caretMoved. The
 * shared panel shows only the active frame's fields, so Activate writes saved_ into it and
 * Deactivate copies it back. The DocPanel calls edit the live panel or saved_, depending on
 * active_. Closing always passes through closeEvent, which asks about unsaved work unless
 * CloseAnswered has already settled it.
 */
#include "gui/shell/child_frame.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTabWidget>

#include "gui/document/document_prompts.h"
#include "gui/document/enter_dlg.h"
#include "gui/document/vektrum_view.h"
#include "gui/listings/dnc_view.h"
#include "gui/listings/hex_view.h"
#include "gui/shell/app_settings.h"
#include "gui/shell/page_link.h"
#include "gui/widgets/command_ids.h"

namespace vektrum::inline gui::inline shell {

CChildFrame::CChildFrame(CVektrumDoc* doc, CEnterDlg* panel, Prompts& prompts, QWidget* messageOwner,
                         QWidget* parent)
    : QMdiSubWindow(parent),
      doc_(doc),
      panel_(panel),
      prompts_(prompts),
      messageOwner_(messageOwner),
      saved_(StartPanelState()) {
    // The frame is deleted once a close is accepted; the document, parented to the frame on the
    // next line, is deleted with it.
    setAttribute(Qt::WA_DeleteOnClose);
    doc_->setParent(this);
    // From here on the document sends its panel questions (axes, turning on A or B) to this frame,
    // which answers from its own state.
    doc_->SetPanel(this);
    tabs_ = new QTabWidget(this);
    tabs_->setTabPosition(QTabWidget::South);
    tabs_->setDocumentMode(true);
    text_ = new CVektrumView(doc_, prompts_, tabs_);
    text_->SetPanel(this);
    text_->SetShowPage([this] { SetActivePage(cmd::kPageText); });
    text_->SetExtract([this] {
        // The panel is shared by all windows, so the click happens only while this frame is the
        // active one whose fields the panel holds.
        if (panel_ && active_) panel_->Button(PanelButton::Extract)->click();
    });
    hex_ = new CHexView(doc_, this, tabs_);
    dnc_ = new CDncView(doc_, this, prompts_, tabs_);
    tabs_->addTab(text_, QStringLiteral("Текст"));
    tabs_->addTab(hex_, QStringLiteral("ДЛК-9"));
    tabs_->addTab(dnc_, QStringLiteral("DNC"));
    // The DNC view is always created and added, so it exists for the frame's whole life; when the
    // setting is off, its tab is taken out at once and the view stays hidden.
    if (!settings::ReadToggle(settings::kDnc)) RemoveDncPage();
    tabs_->setCurrentIndex(cmd::kPageText);
    setWidget(tabs_);
    // Qt calls slots in the order they were connected, so the shown listing is rebuilt here before
    // PageLink marks the listings and before caretMoved is emitted.
    connect(tabs_, &QTabWidget::currentChanged, this, &CChildFrame::OnPageChanged);
    link_ = new PageLink(text_, hex_, dnc_, this);
    connect(tabs_, &QTabWidget::currentChanged, link_, [this] { link_->MarkListings(true); });
    connect(tabs_, &QTabWidget::currentChanged, this, &CChildFrame::caretMoved);
    for (LineViewWidget* page : {static_cast<LineViewWidget*>(text_), static_cast<LineViewWidget*>(hex_),
                                 static_cast<LineViewWidget*>(dnc_)})
        connect(page, &LineViewWidget::caretMoved, this, [this, page] {
            // Pages that are not in front also move their carets; only the shown page's moves
            // reach listeners.
            if (page == ActivePage()) emit caretMoved();
        });
    // A listing in front follows the text it shows.
    connect(doc_, &CVektrumDoc::textChanged, this, [this] { OnPageChanged(tabs_->currentIndex()); });
    connect(doc_, &CVektrumDoc::titleChanged, this, &CChildFrame::UpdateTitle);
    connect(doc_, &CVektrumDoc::modifiedChanged, this, &CChildFrame::UpdateTitle);
    UpdateTitle();
}

// The DNC view is a child of the tab container or, while its tab is out, of the frame:
// either way it goes with the frame.
CChildFrame::~CChildFrame() = default;

QString CChildFrame::ShownTitle() const {
    // For example, a modified document titled "a.tnc" gives "a.tnc*".
    return doc_->IsModified() ? doc_->Title() + QLatin1Char('*') : doc_->Title();
}

bool CChildFrame::Save(const QString& path) { return SaveDocument(*doc_, prompts_, messageOwner_, path); }

bool CChildFrame::AskToSave() { return SaveModified(*doc_, prompts_, messageOwner_); }

void CChildFrame::UpdateTitle() { setWindowTitle(ShownTitle()); }

int CChildFrame::PageCount() const { return tabs_->count(); }
int CChildFrame::ActivePageIndex() const { return tabs_->currentIndex(); }
void CChildFrame::SetActivePage(int index) {
    // An index past the last tab is ignored, for example 2 while the DNC tab is out and only two
    // tabs remain.
    if (index >= 0 && index < tabs_->count()) tabs_->setCurrentIndex(index);
}
LineViewWidget* CChildFrame::ActivePage() const {
    // Null when no tab is current or the current widget is not a LineViewWidget.
    return qobject_cast<LineViewWidget*>(tabs_->currentWidget());
}

bool CChildFrame::HasDncPage() const { return tabs_->indexOf(dnc_) >= 0; }

bool CChildFrame::RemoveDncPage() {
    // The axis choice is cleared even when the tab is already out.
    dnc_->ClearAxisChoice();
    const int index = tabs_->indexOf(dnc_);
    if (index < 0) return true;
    // Switching to the text page first decides which tab ends up in front, instead of leaving that
    // to the tab widget.
    if (tabs_->currentIndex() == index) tabs_->setCurrentIndex(cmd::kPageText);
    tabs_->removeTab(index);
    // removeTab does not delete the widget, so the view is reparented to the frame to keep it
    // owned until the tab returns.
    dnc_->setParent(this);  // kept, hidden, until the tab comes back or the window goes
    dnc_->hide();
    return true;
}

bool CChildFrame::InsertDncPage() {
    if (HasDncPage()) return true;
    const int shown = tabs_->currentIndex();
    tabs_->addTab(dnc_, QStringLiteral("DNC"));
    tabs_->setCurrentIndex(shown);
    return true;
}

void CChildFrame::OnPageChanged(int index) {
    if (index == cmd::kPageHex) hex_->BuildHexListing();
    // The DNC tab's index is looked up because the tab may be out. indexOf then gives -1, and a
    // tab widget with no tab also reports -1, so the check stops a match on -1 from building code
    // for a hidden view.
    if (index == tabs_->indexOf(dnc_) && index >= 0) dnc_->BuildDncCode();
}

void CChildFrame::Activate() {
    // Repeated calls do nothing, so saved_ is not written into the panel twice.
    if (active_) return;
    active_ = true;
    if (panel_) panel_->RestoreState(saved_);
}

void CChildFrame::Deactivate() {
    if (!active_) return;
    // The panel's fields are copied while the frame still counts as active, and only then is the
    // flag cleared.
    if (panel_) saved_ = panel_->SaveState();
    active_ = false;
}

// For example, an inactive frame reports the axes kept in saved_, even though the panel shows
// another window's axes.
AxisSet CChildFrame::Axes() const { return active_ && panel_ ? panel_->Axes() : saved_.Axes(); }

void CChildFrame::TurnOnAxisA(bool setSigns) {
    if (active_ && panel_) {
        if (setSigns) {
            panel_->TurnOnAxisA();
        } else {
            panel_->SetAChecked(true);
            panel_->SetFieldEditable(PanelField::A, true);
        }
        return;
    }
    saved_.Check(PanelField::A) = true;
    if (setSigns) {
        std::string& signs = saved_.Field(PanelField::Signs);
        // Keeps the first sign character and sets the second to "0": "11" becomes "10", and an
        // empty field becomes "0".
        signs = signs.substr(0, 1) + "0";
    }
}

void CChildFrame::TurnOnAxisB() {
    if (active_ && panel_) {
        panel_->TurnOnAxisB();
        return;
    }
    saved_.Check(PanelField::B) = true;
}

void CChildFrame::CloseAnswered() {
    // Set before close() so that closeEvent skips the save question.
    closed_ = true;
    close();
}

void CChildFrame::closeEvent(QCloseEvent* e) {
    if (!closed_ && !AskToSave()) {
        // The close is refused, so the window and its document stay open.
        e->ignore();
        return;
    }
    // Once the close is accepted, a later closeEvent does not ask again, and the closing signal
    // goes out before the base class closes the window.
    closed_ = true;
    emit closing(this);
    QMdiSubWindow::closeEvent(e);
}

}  // namespace vektrum::gui::shell
