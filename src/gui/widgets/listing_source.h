// A listing (code listing or DNC listing) as the lines of a line view.
#pragma once

#include <memory>

#include "core/listings/listing_lines.h"
#include "gui/widgets/line_view_widget.h"

namespace vektrum {

// Presents an owned ListingLines as the rows of a line view, with each row's trailing CR and LF
// bytes stripped, so that the view paints no line ends. With no listing set, it reports zero lines
// and empty text. The column width is fixed when the object is built.
class ListingSource final : public LineSource {
public:
    explicit ListingSource(std::size_t width) : width_(width) {}

    // Takes ownership and drops the previous listing; nothing here tells a view showing this
    // source that its lines changed.
    void Set(std::unique_ptr<const ListingLines> listing) { listing_ = std::move(listing); }
    const ListingLines* Listing() const { return listing_.get(); }

    std::size_t lineCount() const override { return listing_ ? listing_->lineCount() : 0; }
    std::string lineText(std::size_t i) const override {
        if (!listing_) return {};
        std::string s = listing_->line(i);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        return s;
    }
    std::size_t maxColumns() const override { return width_; }

private:
    std::size_t width_;
    std::unique_ptr<const ListingLines> listing_;
};

}  // namespace vektrum
