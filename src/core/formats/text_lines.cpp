#include "core/formats/text_lines.h"

#include <algorithm>
#include <cstring>

#include "core/formats/line_ends.h"
#include "core/formats/line_sink.h"
#include "core/formats/program_text.h"
#include "core/formats/program_text_detail.h"

namespace vektrum::inline core::inline formats {

void TextLines::Rebuild(std::string_view text) {
    text_ = text;
    starts_.clear();
    const std::size_t expected = text.size() / kBlockLineLength + 2;
    if (starts_.capacity() < expected) {
        starts_ = std::vector<std::size_t>();  // the old index goes before the new one is made
        Reserve(expected);
    }
    starts_.push_back(0);
    const char* base = text.data();
    const std::size_t n = text.size();
    const bool wide = detail::WideCompares();
    std::size_t prev = 0;
    widest_ = 0;
    for (std::size_t at = detail::NextLf(base, 0, n, wide); at != n;
         at = detail::NextLf(base, prev, n, wide)) {
        const std::size_t chars = at > prev && base[at - 1] == '\r' ? at - 1 : at;
        widest_ = std::max(widest_, chars - prev);
        prev = at + 1;
        starts_.push_back(prev);
    }
    widest_ = std::max(widest_, CharsEnd(starts_.size() - 1) - prev);
}

void TextLines::Update(std::string_view text, std::size_t offset, std::size_t oldLength,
                       std::size_t newLength) {
    text_ = text;
    const std::size_t oldEnd = offset + oldLength;
    const std::size_t newEnd = offset + newLength;
    std::vector<std::size_t> inside;
    const char* base = text.data();
    for (std::size_t p = offset; p < newEnd;) {
        const void* lf = std::memchr(base + p, '\n', newEnd - p);
        if (!lf) break;
        p = static_cast<std::size_t>(static_cast<const char*>(lf) - base) + 1;
        inside.push_back(p);
    }
    if (starts_.size() + inside.size() > starts_.capacity()) {
        // Moved once into room for the lines that edits add, rather than at every doubling.
        std::vector<std::size_t> old;
        old.swap(starts_);
        Reserve(old.size() + inside.size());
        starts_.assign(old.begin(), old.end());
    }
    // Starts after the change's first byte up to its old end stood on line ends inside it.
    const auto from = std::upper_bound(starts_.begin(), starts_.end(), offset);
    const auto to = std::upper_bound(from, starts_.end(), oldEnd);
    for (auto it = to; it != starts_.end(); ++it) *it = *it - oldLength + newLength;
    const auto at = starts_.erase(from, to);
    const auto first = starts_.insert(at, inside.begin(), inside.end());
    // The lines around the change may be wider now.
    const std::size_t i0 = static_cast<std::size_t>(first - starts_.begin()) - 1;
    for (std::size_t i = i0; i < std::min(starts_.size(), i0 + inside.size() + 2); ++i)
        widest_ = std::max(widest_, CharsEnd(i) - starts_[i]);
}

void TextLines::Reserve(std::size_t lines) {
    // Room for the lines that edits add too, in huge pages: an index of a million lines
    // moved into fresh small pages costs a fault every 512 lines.
    detail::ReserveLarge(starts_, lines + detail::EditRoom(lines) + 64);
}

std::size_t TextLines::CharsEnd(std::size_t i) const {
    const std::size_t start = starts_[i];
    return start + WithoutLineEnd(text_.substr(start, LineEnd(i) - start)).size();
}

std::size_t TextLines::LineOf(std::size_t offset) const {
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
    return static_cast<std::size_t>(it - starts_.begin()) - 1;
}

std::size_t TextLines::DoAppendLine(std::size_t i, std::string& out) const {
    const std::size_t n = LineEnd(i) - starts_[i];
    out.append(text_.substr(starts_[i], n));
    return n;
}

}  // namespace vektrum::inline core::inline formats
