#include "gui/listings/hex_view.h"

#include <QApplication>

#include "core/listings/hex_listing.h"
#include "gui/document/vektrum_doc.h"

namespace vektrum::inline gui::inline listings {

CHexView::CHexView(CVektrumDoc* doc, DocPanel* panel, QWidget* parent)
    : LineViewWidget(parent), doc_(doc), panel_(panel), listing_(std::make_unique<HexListing>()) {
    SetSource(listing_.get());
}

void CHexView::BuildHexListing() {
    const Key key{doc_->Revision(), panel_ ? panel_->Axes() : AxisSet::Three};
    if (built_ && *built_ == key) return;
    const std::string& text = doc_->Text();
    if (text.empty()) return;  // an empty text leaves the listing as it was
    QApplication::setOverrideCursor(Qt::WaitCursor);
    listing_->Rebuild(text, key.axes);  // in the listing's own memory when it fits
    built_ = key;
    ++builds_;
    SetSource(listing_.get());
    QApplication::restoreOverrideCursor();
}

}  // namespace vektrum::inline gui::inline listings
