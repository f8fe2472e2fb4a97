// The lines of a program text: an index of line starts over the text's bytes, rebuilt in one
// pass when the text changes. The last line is the one after the last LF (empty when the text
// ends with LF). The text is not copied: it must outlive the index, and the index must be
// rebuilt (or updated) whenever the text changes.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/formats/line_source.h"

namespace vektrum::inline core::inline formats {

class TextLines final : public LineSource {
public:
    TextLines() { Rebuild({}); }
    explicit TextLines(std::string_view text) { Rebuild(text); }
    void Rebuild(std::string_view text);
    // After a change that replaced `oldLength` bytes at `offset` by `newLength` bytes, `text`
    // being the changed text: the starts before the change are kept, those after it shifted,
    // and only the new bytes are looked through. The widest line only grows here: a change
    // that narrows the widest line leaves the old width until the next Rebuild.
    void Update(std::string_view text, std::size_t offset, std::size_t oldLength, std::size_t newLength);

    std::string_view Text() const { return text_; }
    // Byte offset where line i starts; the characters of line i end at CharsEnd(i), before its
    // CR LF.
    std::size_t LineStart(std::size_t i) const { return starts_[i]; }
    std::size_t CharsEnd(std::size_t i) const;
    // The line the byte at `offset` belongs to (the last line for offsets past the end).
    std::size_t LineOf(std::size_t offset) const;

protected:
    std::size_t DoLineCount() const override { return starts_.size(); }
    std::size_t DoAppendLine(std::size_t i, std::string& out) const override;
    std::size_t DoWidestLine() const override { return widest_; }
    TextBuffer DoText() const override { return TextBuffer(text_); }

private:
    // An empty index with room for `lines` starts and more.
    void Reserve(std::size_t lines);
    std::size_t LineEnd(std::size_t i) const {  // end of line i with its line end
        return i + 1 < starts_.size() ? starts_[i + 1] : text_.size();
    }

    std::string_view text_;
    std::vector<std::size_t> starts_;
    std::size_t widest_ = 0;
};

}  // namespace vektrum::inline core::inline formats
