// Lines on demand, the one way every page gets its lines: the program text, the code listing
// and the DNC code all offer their line count, line i, the widest line and the whole text.
// Callers use the plain calls below; a source implements the Do* ones.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/formats/text_buffer.h"

namespace vektrum::inline core::inline formats {

class LineSource {
public:
    virtual ~LineSource() = default;

    std::size_t lineCount() const { return DoLineCount(); }
    // Line i as it stands in text(): Windows-1251 bytes with its line end (CR LF; the last
    // line of a program text may have none). Empty when i is out of range.
    std::string line(std::size_t i) const {
        std::string s;
        AppendLine(i, s);
        return s;
    }
    // Appends line i (the bytes of line(i)) to `out`; returns the number of bytes added.
    std::size_t AppendLine(std::size_t i, std::string& out) const {
        return i < lineCount() ? DoAppendLine(i, out) : 0;
    }
    // The widest line in characters, its line end not counted.
    std::size_t widestLine() const { return DoWidestLine(); }
    // The whole text: every line in order.
    TextBuffer text() const { return DoText(); }

protected:
    virtual std::size_t DoLineCount() const = 0;
    // Only called with i < lineCount().
    virtual std::size_t DoAppendLine(std::size_t i, std::string& out) const = 0;
    virtual std::size_t DoWidestLine() const = 0;
    virtual TextBuffer DoText() const {
        std::string out;
        for (std::size_t i = 0, n = lineCount(); i < n; ++i) DoAppendLine(i, out);
        return TextBuffer(out);
    }
};

// A line without its line end (a final LF, and a CR before it).
constexpr std::string_view WithoutLineEnd(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace vektrum::inline core::inline formats
