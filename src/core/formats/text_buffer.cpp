/*
 * Allocates and frees the bytes of a TextBuffer: a buffer of at least two huge pages takes whole
 * huge pages aligned to one, the rest come from new[], and the deleter's flag picks the matching
 * delete.
 */
#include "core/formats/text_buffer.h"

#include <cstring>
#include <new>
#include <ostream>

#include "core/formats/line_sink.h"

namespace vektrum::inline core::inline formats {

TextBuffer::TextBuffer(std::string_view bytes) : TextBuffer(ForOverwrite(bytes.size())) {
    if (!bytes.empty()) std::memcpy(bytes_.get(), bytes.data(), bytes.size());
}

using detail::kHugePage;

void detail::FreeTextBytes::operator()(char* p) const noexcept {
    // This must pair with the aligned operator new[] in ForOverwrite; a plain delete[] on those
    // bytes would not match their allocation.
    if (huge)
        ::operator delete[](p, std::align_val_t{kHugePage});
    else
        delete[] p;
}

TextBuffer TextBuffer::ForOverwrite(std::size_t size) {
    TextBuffer t;
    if (size == 0) return t;
    if (size >= 2 * kHugePage) {
        // The size is rounded up to a multiple of kHugePage, so a size of 2.5 huge pages reserves
        // 3.
        const std::size_t room = (size + kHugePage - 1) / kHugePage * kHugePage;
        t.bytes_ = std::unique_ptr<char[], detail::FreeTextBytes>(
            static_cast<char*>(::operator new[](room, std::align_val_t{kHugePage})),
            detail::FreeTextBytes{true});
        detail::AdviseHugePages(t.bytes_.get(), room);
    } else {
        t.bytes_ =
            std::unique_ptr<char[], detail::FreeTextBytes>(new char[size], detail::FreeTextBytes{false});
    }
    t.size_ = size;
    return t;
}

std::ostream& operator<<(std::ostream& os, const TextBuffer& t) { return os << t.view(); }

}  // namespace vektrum::inline core::inline formats
