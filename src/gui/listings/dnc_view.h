// CDncView: the "DNC" page, the DNC code of the document's text listed one record a line.
// The code is generated when the page is shown and what it shows (text revision, axis set,
// axis choice) has changed since it was built. The view keeps the axis choice (asked once,
// cleared by the panel's A/B, the DNC toggle and a new document) and the busy mark, and owns
// the product-limit message box.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/formats/program_text.h"
#include "core/listings/dnc_code.h"
#include "gui/widgets/line_view_widget.h"

namespace vektrum::inline gui::inline document {
class CVektrumDoc;
class DocPanel;
}  // namespace vektrum::inline gui::inline document
namespace vektrum::inline gui::inline widgets {
class Prompts;
}  // namespace vektrum::inline gui::inline widgets

namespace vektrum::inline gui::inline listings {

class CDncView : public LineViewWidget {
    Q_OBJECT
public:
    // `prompts` asks the axis question and shows the product-limit message.
    CDncView(CVektrumDoc* doc, DocPanel* panel, Prompts& prompts, QWidget* parent = nullptr);

    void BuildDncCode();

    AxisChoice GetAxisChoice() const { return choice_; }
    void ClearAxisChoice() { choice_ = AxisChoice(); }
    bool IsBusy() const { return busy_; }
    // The code last built (an empty code before the first build).
    const DncCode* Code() const { return code_.get(); }
    // The code last built when it holds every block of the document's text as it is now,
    // with the axis set it has now; nullptr otherwise.
    const DncCode* CompleteCode() const;

    int BuildCount() const { return builds_; }

signals:
    // A new code is listed.
    void codeBuilt();

private:
    struct Key {
        std::uint64_t revision;
        AxisSet axes;
        AxisChoice choice;
        bool operator==(const Key&) const = default;
    };
    CVektrumDoc* doc_;
    DocPanel* panel_;
    Prompts& prompts_;
    std::unique_ptr<const DncCode> code_;
    AxisChoice choice_;
    bool busy_ = false;
    std::optional<Key> built_;
    int builds_ = 0;
};

}  // namespace vektrum::inline gui::inline listings
