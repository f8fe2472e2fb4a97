/*
 * Keeps one current block per document window across its three pages. Text caret moves and text
 * edits work out the block under the caret; caret moves in the code or DNC listing map the line
 * back to a block and move the text caret there. Each change of block re-marks both listings and
 * emits currentBlockChanged.
 */
#include "gui/shell/page_link.h"

#include "gui/document/vektrum_doc.h"
#include "gui/document/vektrum_view.h"
#include "gui/listings/dnc_view.h"
#include "gui/listings/hex_view.h"

namespace vektrum::inline gui::inline shell {

PageLink::PageLink(CVektrumView* text, CHexView* hex, CDncView* dnc, QObject* parent)
    : QObject(parent), text_(text), hex_(hex), dnc_(dnc) {
    connect(text_, &LineViewWidget::caretMoved, this, &PageLink::OnTextCaret);
    connect(text_->GetDocument(), &CVektrumDoc::textChanged, this, &PageLink::OnTextCaret);
    connect(hex_, &LineViewWidget::caretMoved, this, [this] { OnListingCaret(hex_); });
    connect(dnc_, &LineViewWidget::caretMoved, this, [this] { OnListingCaret(dnc_); });
    connect(dnc_, &CDncView::codeBuilt, this, [this] { MarkListings(true); });
    // Sets the starting block and its marks before any caret move.
    OnTextCaret();
}

void PageLink::MakeCurrent(std::size_t block) {
    text_->SetCaretOffset(BlockStartOffset(text_->GetDocument()->Text(), block));
    text_->EnsureCaretVisible();
    // Called directly in case the caret move emits nothing; if it did emit, the block is already
    // current and this call returns at once.
    OnTextCaret();
}

void PageLink::OnTextCaret() {
    const std::optional<std::size_t> block =
        BlockAtOffset(text_->GetDocument()->Text(), text_->CaretOffset());
    if (block == current_) return;
    current_ = block;
    MarkListings(true);
    emit currentBlockChanged(current_);
}

void PageLink::OnListingCaret(LineViewWidget* listing) {
    const std::size_t line = listing->Caret().line;
    std::optional<std::size_t> block;
    if (listing == hex_) {
        block = BlockOfHexLine(line);
    } else if (const DncCode* code = dnc_->Code(); code && line < code->recordCount()) {
        block = code->BlockOfRecord(line);
    }
    // A caret moved within the current block's own lines leaves the text caret where it is.
    if (block && block != current_) MakeCurrent(*block);
}

void PageLink::MarkListings(bool scroll) {
    if (!current_) {
        hex_->SetMarkedLines(0, 0);
        dnc_->SetMarkedLines(0, 0);
        return;
    }
    hex_->SetMarkedLines(HexLineOfBlock(*current_), 1);
    // The DNC code lists no records for the blocks after the one it stopped at.
    const DncCode* code = dnc_->Code();
    if (code && *current_ < code->blockCount())
        dnc_->SetMarkedLines(code->FirstRecordOf(*current_), code->RecordCountOf(*current_));
    else
        dnc_->SetMarkedLines(0, 0);
    if (scroll) {
        hex_->ShowMarkedLines();
        dnc_->ShowMarkedLines();
    }
}

}  // namespace vektrum::inline gui::inline shell
