#include "gui/listings/hex_view.h"

#include <QApplication>

#include "gui/document/vektrum_doc.h"
#include "core/listings/hex_listing.h"

namespace vektrum {

CHexView::CHexView(CVektrumDoc* doc, DocPanel* panel, QWidget* parent)
    : LineViewWidget(parent), doc_(doc), panel_(panel), source_(kHexBlockLineWidth) {
    SetSource(&source_);
}

void CHexView::BuildHexListing() {
    const Key key{doc_->Revision(), panel_ ? panel_->Axes() : AxisSet::Three};
    if (built_ && *built_ == key) return;
    const std::string& text = doc_->Text();
    if (text.empty()) return;  // an empty text leaves the listing as it was
    QApplication::setOverrideCursor(Qt::WaitCursor);
    source_.Set(std::make_unique<HexListing>(text, key.axes));
    built_ = key;
    ++builds_;
    SourceChanged();
    QApplication::restoreOverrideCursor();
}

}  // namespace vektrum
