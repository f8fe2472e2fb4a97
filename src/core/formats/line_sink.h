// Large outputs (program texts, listings, code files of a million blocks): reserved once from
// an estimate and written by appending, so that no byte is written twice (no zero fill
// first); backed by huge pages where the system offers them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/formats/program_text.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vektrum::inline core::inline formats::detail {

// The size of a huge page where the system offers them.
inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Where the huge pages of a large room starting at `a` may begin: at the boundary just before
// it when only the allocator's own few bytes stand between them (a large room is mapped on its
// own, and the system places a mapping of whole huge pages on a boundary), otherwise at the
// next boundary.
inline std::uintptr_t HugeFrom(std::uintptr_t a) {
    constexpr std::uintptr_t kAllocatorBytes = 64;
    const std::uintptr_t down = a & ~(kHugePage - 1);
    return a - down <= kAllocatorBytes ? down : down + kHugePage;
}

// Asks the system to back a large, freshly reserved buffer with huge pages: faulting a
// hundred megabytes in 4 KiB pages costs more than writing them. Only a hint; nothing
// changes when the system declines.
inline void AdviseHugePages([[maybe_unused]] void* p, [[maybe_unused]] std::size_t n) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (n < 2 * kHugePage) return;
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = HugeFrom(a);
    const std::uintptr_t last = (a + n) & ~(kHugePage - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

// Asks the system to map the pages of [p, p + n) now, ready for writing: threads that map
// their own parts of a large fresh buffer this way share the cost of the fresh pages. Only a
// hint; where the system lacks it the pages come on first touch as usual.
inline void PrefaultPages([[maybe_unused]] void* p, [[maybe_unused]] std::size_t n) {
#if defined(__linux__)
#if !defined(MADV_POPULATE_WRITE)
    constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14
#endif
    constexpr std::uintptr_t kPage = 4096;
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = (a + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t last = (a + n) & ~(kPage - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#endif
}

// Maps now the small pages at both ends of a large room [p, p + n), those outside the whole
// huge pages between them. Touched one by one they would cost a fault each, and where a fault
// costs more than writing the page (in virtual machines above all) a few hundred of them cost
// more than the huge pages together; asked for at once the system maps them much faster. The
// huge pages come with their first touch, one fault each. Only a hint, like PrefaultPages.
inline void MapRoomEnds(void* p, std::size_t n) {
    if (n < 2 * kHugePage) return;
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    const std::size_t hugeFrom = HugeFrom(a) > a ? HugeFrom(a) - a : 0;
    const std::size_t hugeTo = ((a + n) & ~(kHugePage - 1)) - a;
    PrefaultPages(p, hugeFrom);
    PrefaultPages(static_cast<char*>(p) + hugeTo, n - hugeTo);
}

// The same for the start of the room alone: for a room reserved from a generous estimate,
// whose far end is mostly never written.
inline void MapRoomStart(void* p, std::size_t n) {
    if (n < 2 * kHugePage) return;
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    if (HugeFrom(a) > a) PrefaultPages(p, HugeFrom(a) - a);
}

// An allocator whose vectors leave the bytes they grow by unwritten (it does not
// value-initialise them), so that a large output is written once, by whoever fills it, and
// not zero-filled first.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <class U>
    constexpr UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
// Reserves room for `n` elements in all in a string or vector, advises huge pages and maps the
// small pages at the ends of the room after its elements (the huge pages between them come
// with their first touch).
template <class Container>
inline void ReserveLarge(Container& c, std::size_t n) {
    if (n <= c.capacity()) return;
    c.reserve(n);
    constexpr std::size_t kSize = sizeof(typename Container::value_type);
    AdviseHugePages(c.data(), c.capacity() * kSize);
    MapRoomEnds(c.data() + c.size(), (c.capacity() - c.size()) * kSize);
}

// The room a program text keeps after its end for the edits that lengthen it: a text that
// must move to grow costs a copy of all its bytes into fresh memory. About 1.5%, some 15,000
// block lines for a million; untouched, it costs no memory.
constexpr std::size_t EditRoom(std::size_t size) { return size / 64; }

// Room for `extra` more bytes at the end of a text being edited: when it must move, it takes
// a size and its edit room more, in huge pages.
inline void GrowLarge(std::string& s, std::size_t extra) {
    const std::size_t need = s.size() + extra;
    if (need > s.capacity()) ReserveLarge(s, need + EditRoom(need));
}

// Collects whole block lines into a text, with its edit room after them.
class LineSink {
public:
    // `expected` is a guess of the final size; the text grows past it when needed.
    explicit LineSink(std::size_t expected) { ReserveLarge(text_, expected + EditRoom(expected)); }
    // Appends to `text` (taken over; given back by Take).
    LineSink(std::string&& text, std::size_t expected) : text_(std::move(text)) {
        const std::size_t size = text_.size() + expected;
        ReserveLarge(text_, size + EditRoom(size));
    }

    void Append(std::string_view s) { text_.append(s); }
    // Appends the first `used` bytes of a 70-byte line buffer.
    void AppendLine(const char (&line)[kBlockLineLength], std::size_t used) { text_.append(line, used); }
    std::string& Text() { return text_; }
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

// Block numbers counted up one by one in their 8 columns (as WriteBlockNumber writes them).
// The columns are kept as one word, so that counting up and copying them out are one add and
// one store each (a byte written and then read back as a word would stall the copy).
class BlockNumbers {
public:
    explicit BlockNumbers(std::size_t first) : value_(first) { Write(); }
    const char* Text() const { return reinterpret_cast<const char*>(&word_); }
    void Next() {
        ++value_;
        if (((word_ >> shift_) & 0xFF) < '9')
            word_ += std::uint64_t{1} << shift_;  // the last digit up, unless it carries
        else
            Carry();
    }

private:
    static constexpr unsigned ShiftOf(std::size_t column) {
        return 8 * static_cast<unsigned>(
                       std::endian::native == std::endian::little ? column : col::kNumberWidth - 1 - column);
    }
    // The trailing nines become zeros and the digit before them goes up, in the word; a number
    // of nines alone gains a digit and is written anew.
    void Carry() {
        constexpr bool kLittle = std::endian::native == std::endian::little;
        constexpr unsigned kFirst = ShiftOf(0);
        std::uint64_t w = word_;
        for (unsigned s = shift_;; s = kLittle ? s - 8 : s + 8) {
            if (((w >> s) & 0xFF) != '9') {
                word_ = w + (std::uint64_t{1} << s);
                return;
            }
            w -= std::uint64_t{9} << s;
            if (s == kFirst) break;
        }
        Write();
    }
    void Write() {
        char text[col::kNumberWidth];
        WriteBlockNumber(text, value_);
        std::memcpy(&word_, text, sizeof word_);
        std::size_t last = 0;
        while (last + 1 < col::kNumberWidth && text[last + 1] != ' ') ++last;
        shift_ = ShiftOf(last);
    }
    static_assert(col::kNumberWidth == sizeof(std::uint64_t));
    std::size_t value_;
    std::uint64_t word_ = 0;  // the 8 columns as they stand in memory
    unsigned shift_ = 0;      // where the last digit stands in the word
};

}  // namespace vektrum::inline core::inline formats::detail
