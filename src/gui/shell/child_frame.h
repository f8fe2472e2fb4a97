// CChildFrame: the document window. Its client is a tab container with the pages "Текст"
// (CVektrumView), "ДЛК-9" (CHexView) and "DNC" (CDncView, present while the "Dnc" setting is
// on). It keeps the editing panel's contents of its document while another window is active
// and answers the document's panel questions for its own state.
#pragma once

#include <QMdiSubWindow>

#include "core/document/panel_fields.h"
#include "gui/document/vektrum_doc.h"

class QTabWidget;

namespace vektrum::inline gui::inline document {
class CEnterDlg;
class CVektrumView;
}  // namespace vektrum::gui::document
namespace vektrum::inline gui::inline listings {
class CHexView;
class CDncView;
}  // namespace vektrum::gui::listings
namespace vektrum::inline gui::inline widgets {
class LineViewWidget;
class Prompts;
}  // namespace vektrum::gui::widgets

namespace vektrum::inline gui::inline shell {

class PageLink;

class CChildFrame : public QMdiSubWindow, public DocPanel {
    Q_OBJECT
public:
    // Takes ownership of the document. `panel` is the main window's editing panel; `prompts`
    // asks the window's and its pages' questions, with message boxes owned by `messageOwner`.
    CChildFrame(CVektrumDoc* doc, CEnterDlg* panel, Prompts& prompts, QWidget* messageOwner,
                QWidget* parent = nullptr);
    ~CChildFrame() override;

    CVektrumDoc* GetDocument() const { return doc_; }
    // The document's title as the window shows it: "*" after it while there are unsaved changes.
    QString ShownTitle() const;
    // Save As when `path` is empty, otherwise a save under `path`; false when cancelled or
    // failed (the message has been shown).
    bool Save(const QString& path = {});
    // Asks whether to save the document's unsaved changes and saves when told; false when the
    // user cancelled or the save failed. True at once when nothing is unsaved.
    bool AskToSave();
    CVektrumView* TextView() const { return text_; }
    CHexView* HexView() const { return hex_; }
    // The DNC view: alive for the whole life of the window, on a tab or hidden.
    CDncView* DncView() const { return dnc_; }
    QTabWidget* Tabs() const { return tabs_; }
    // The current block shared by the pages.
    PageLink* Link() const { return link_; }
    int PageCount() const;
    int ActivePageIndex() const;
    void SetActivePage(int index);
    // The view on the shown tab.
    LineViewWidget* ActivePage() const;

    bool HasDncPage() const;
    // Takes the "DNC" tab out (the view is kept and its axis choice cleared). Also done when
    // the tab is already out: the window is then as asked.
    bool RemoveDncPage();
    // Puts the "DNC" tab back as third tab, keeping the shown tab; nothing when it is there.
    bool InsertDncPage();

    // The per-document panel state: saved when the window is deactivated, put back when it
    // is activated.
    void Activate();
    void Deactivate();
    bool IsActiveFrame() const { return active_; }
    const PanelState& SavedPanelState() const { return saved_; }

    // Closes the window without asking about its document: the question has been answered.
    void CloseAnswered();

    // DocPanel
    AxisSet Axes() const override;
    void TurnOnAxisA(bool setSigns) override;
    void TurnOnAxisB() override;

signals:
    // The caret or the selection of the shown page moved, or another page came to the front.
    void caretMoved();
    // The window has agreed to close (its document's unsaved work was dealt with).
    void closing(CChildFrame* frame);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void OnPageChanged(int index);
    void UpdateTitle();

    CVektrumDoc* doc_;
    CEnterDlg* panel_;
    Prompts& prompts_;
    QWidget* messageOwner_;
    QTabWidget* tabs_;
    CVektrumView* text_;
    CHexView* hex_;
    CDncView* dnc_;
    PageLink* link_;
    PanelState saved_;
    bool active_ = false;
    bool closed_ = false;
};

}  // namespace vektrum::gui::shell
