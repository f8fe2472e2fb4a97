// PageLink: the current block of a document window, shared by its pages. The block under the
// caret in "Текст" is the current block; the code listing marks its line and the DNC page its
// records, each scrolled into view when shown; a caret moved in a listing makes its block
// current and puts the text caret at the start of that block's line. Blocks are counted from
// 0 in the 70-character steps the listings walk.
#pragma once

#include <QObject>
#include <cstddef>
#include <optional>

#include "core/listings/block_map.h"

namespace vektrum::inline gui::inline listings {
class CHexView;
class CDncView;
}  // namespace vektrum::inline gui::inline listings
namespace vektrum::inline gui::inline document {
class CVektrumView;
}  // namespace vektrum::inline gui::inline document
namespace vektrum::inline gui::inline widgets {
class LineViewWidget;
}  // namespace vektrum::inline gui::inline widgets

namespace vektrum::inline gui::inline shell {

class PageLink : public QObject {
    Q_OBJECT
public:
    PageLink(CVektrumView* text, CHexView* hex, CDncView* dnc, QObject* parent);

    std::optional<std::size_t> CurrentBlock() const { return current_; }
    // Puts the text caret at the start of `block`'s line; the block becomes current.
    void MakeCurrent(std::size_t block);
    // Marks the current block in the listings; with `scroll` also brings it into view.
    void MarkListings(bool scroll);

signals:
    void currentBlockChanged(std::optional<std::size_t> block);

private:
    void OnTextCaret();
    void OnListingCaret(LineViewWidget* listing);

    CVektrumView* text_;
    CHexView* hex_;
    CDncView* dnc_;
    std::optional<std::size_t> current_;
};

}  // namespace vektrum::inline gui::inline shell
