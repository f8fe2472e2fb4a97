// What the editing panel (CEnterDlg) acts on: the text view of the active document window.
// The main frame hands the panel a provider that answers the current target, or nullptr when
// no document window is open (the panel's buttons then do nothing and A/B are not locked).
//
// A text view implements it with the line operations of document/line_ops.h on its program
// text and caret. No Qt types here, so fakes in tests are plain C++.
#pragma once

#include <string>
#include <string_view>

namespace vektrum::inline core::inline document {

class PanelTarget {
public:
    virtual ~PanelTarget() = default;

    // True when the program holds a block line (HasBlockLines of the text): the panel's
    // check boxes A and B are locked then.
    virtual bool HasBlockLines() const = 0;

    // The line operations (line_ops.h) at the view's caret, each followed by the view's
    // update (caret, scroll position kept, modified flag, listings stale).
    // `line` is a whole block line of 70 characters ending CR LF.
    virtual void InsertLine(std::string_view line) = 0;
    virtual void ReplaceLine(std::string_view line) = 0;
    virtual void DeleteLine() = 0;
    // The line to fill the panel's fields from (line_ops.h ExtractLine): no change to the
    // text, the caret, the shown tab or the focus.
    virtual std::string ExtractLine() const = 0;

    // Brings the document window's "Текст" tab (page 0) to the front.
    virtual void ShowTextPage() = 0;
    // Puts the keyboard focus on the text view.
    virtual void FocusTextView() = 0;
};

}  // namespace vektrum::inline core::inline document
