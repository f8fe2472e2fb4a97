#include "core/formats/text_buffer.h"

#include <cstring>
#include <ostream>

#include "core/formats/line_sink.h"

namespace vektrum::inline core::inline formats {

TextBuffer::TextBuffer(std::string_view bytes) : TextBuffer(ForOverwrite(bytes.size())) {
    if (!bytes.empty()) std::memcpy(bytes_.get(), bytes.data(), bytes.size());
}

TextBuffer TextBuffer::ForOverwrite(std::size_t size) {
    TextBuffer t;
    if (size == 0) return t;
    t.bytes_ = std::make_unique_for_overwrite<char[]>(size);
    t.size_ = size;
    detail::AdviseHugePages(t.bytes_.get(), size);
    return t;
}

std::ostream& operator<<(std::ostream& os, const TextBuffer& t) { return os << t.view(); }

}  // namespace vektrum::inline core::inline formats
