#include "core/formats/text_lines.h"

#include <algorithm>
#include <cstring>

#include "core/formats/program_text.h"

namespace vektrum::inline core::inline formats {

void TextLines::Rebuild(std::string_view text) {
    text_ = text;
    starts_.clear();
    starts_.reserve(text.size() / kBlockLineLength + 2);
    starts_.push_back(0);
    const char* base = text.data();
    const char* end = base + text.size();
    std::size_t prev = 0;
    widest_ = 0;
    for (const char* p = base; p < end;) {
        const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (!lf) break;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(lf) - base);
        const std::size_t chars = at > prev && base[at - 1] == '\r' ? at - 1 : at;
        widest_ = std::max(widest_, chars - prev);
        prev = at + 1;
        starts_.push_back(prev);
        p = base + prev;
    }
    widest_ = std::max(widest_, CharsEnd(starts_.size() - 1) - prev);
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

}  // namespace vektrum::core::formats
