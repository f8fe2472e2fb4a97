// CHexView: the "ДЛК-9" page, the code listing of the document's text. The listing reads the
// text itself and forms its lines when they are painted, so building it costs nothing; it is
// built when the page is shown and what it shows (text revision, axis set) has changed since,
// and follows every change of the text at once so that it never reads a text that is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/formats/program_text.h"
#include "core/listings/hex_listing.h"
#include "gui/widgets/line_view_widget.h"

namespace vektrum::inline gui::inline document {
class CVektrumDoc;
class DocPanel;
}  // namespace vektrum::inline gui::inline document

namespace vektrum::inline gui::inline listings {

class CHexView : public LineViewWidget {
    Q_OBJECT
public:
    CHexView(CVektrumDoc* doc, DocPanel* panel, QWidget* parent = nullptr);

    // Rebuilds the listing when the text or the axis set changed since it was built.
    void BuildHexListing();
    // How many times the listing was built (for tests).
    int BuildCount() const { return builds_; }

private:
    void FollowText();

    struct Key {
        std::uint64_t revision;
        AxisSet axes;
        bool operator==(const Key&) const = default;
    };
    CVektrumDoc* doc_;
    DocPanel* panel_;
    std::unique_ptr<HexListing> listing_;
    std::optional<Key> built_;
    int builds_ = 0;
};

}  // namespace vektrum::inline gui::inline listings
