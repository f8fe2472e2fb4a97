// A whole text handed out by value: bytes written once by whoever forms them (not filled
// first), so that a listing of a hundred megabytes is written straight into fresh memory by
// the threads that form its lines, each touching only its own range.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace vektrum::inline core::inline formats {

namespace detail {
// Large buffers start on a huge page and take whole huge pages, so that no part of them is
// left to small pages (each a fault of its own); small ones come from the heap.
struct FreeTextBytes {
    bool huge = false;
    void operator()(char* p) const noexcept;
};
}  // namespace detail

class TextBuffer {
public:
    TextBuffer() = default;
    // A copy of `bytes`.
    explicit TextBuffer(std::string_view bytes);
    // Room for `size` bytes whose contents are unset until the caller writes every one of them;
    // a large buffer is backed by huge pages where the system offers them.
    static TextBuffer ForOverwrite(std::size_t size);

    char* data() { return bytes_.get(); }
    const char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {bytes_.get(), size_}; }
    operator std::string_view() const { return view(); }
    // Keeps the first `size` bytes (size <= size()).
    void ShrinkTo(std::size_t size) {
        if (size < size_) size_ = size;
    }

    friend bool operator==(const TextBuffer& a, const TextBuffer& b) { return a.view() == b.view(); }
    friend bool operator==(const TextBuffer& a, std::string_view b) { return a.view() == b; }
    friend std::ostream& operator<<(std::ostream& os, const TextBuffer& t);

private:
    std::unique_ptr<char[], detail::FreeTextBytes> bytes_;
    std::size_t size_ = 0;
};

}  // namespace vektrum::inline core::inline formats
