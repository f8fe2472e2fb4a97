#include "gui/listings/hex_view.h"

#include "core/listings/hex_listing.h"
#include "gui/document/vektrum_doc.h"

namespace vektrum::inline gui::inline listings {

CHexView::CHexView(CVektrumDoc* doc, DocPanel* panel, QWidget* parent)
    : LineViewWidget(parent), doc_(doc), panel_(panel), listing_(std::make_unique<HexListing>()) {
    SetSource(listing_.get());
    // The listing reads the document's text whenever a line is asked for: it follows every
    // change at once, so that it never reads a text that is gone.
    connect(doc_, &CVektrumDoc::textChanged, this, &CHexView::FollowText);
}

void CHexView::FollowText() {
    // Only the text the listing reads changes here; the page is built again (its counts and
    // scroll ranges) when it is shown or, in front, by the frame.
    listing_->Rebuild(doc_->Text(), listing_->axes());
    // An emptied text has no listing left to show.
    if (doc_->Text().empty()) SourceChanged();
}

void CHexView::BuildHexListing() {
    const Key key{doc_->Revision(), panel_ ? panel_->Axes() : AxisSet::Three};
    if (built_ && *built_ == key) return;
    const std::string& text = doc_->Text();
    if (text.empty()) return;  // the listing follows an emptied text already
    listing_->Rebuild(text, key.axes);
    built_ = key;
    ++builds_;
    SetSource(listing_.get());
}

}  // namespace vektrum::inline gui::inline listings
