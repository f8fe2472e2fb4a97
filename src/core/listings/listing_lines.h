// What a listing view needs from a listing: how many lines there are and line i, formatted
// on demand. Both listings (the code listing and the DNC listing) offer it.
#pragma once

#include <cstddef>
#include <string>

namespace vektrum {

class ListingLines {
public:
    virtual ~ListingLines() = default;

    // Number of lines of the listing.
    virtual std::size_t lineCount() const = 0;
    // Line i (0 <= i < lineCount()), Windows-1251 bytes ending in CR LF, formatted in
    // constant time. An index out of range gives an empty string.
    virtual std::string line(std::size_t i) const = 0;
    // Appends line i to `out` (the same bytes as line(i)); returns the number of bytes added.
    virtual std::size_t AppendLine(std::size_t i, std::string& out) const = 0;
    // The whole listing: the concatenation of every line in order.
    virtual std::string text() const = 0;
};

}  // namespace vektrum
