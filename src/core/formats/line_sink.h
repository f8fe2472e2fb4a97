// Collects whole block lines into a text without a copy through a growing string per line:
// each line is built in a 70-byte buffer and moved in with one fixed-size copy.
#pragma once

#include "core/formats/program_text.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vektrum::detail {

class LineSink {
public:
    // `expected` is a guess of the final size; the text grows past it when needed.
    explicit LineSink(std::size_t expected) { text_.resize(expected); }

    void Append(std::string_view s) {
        Room(s.size());
        std::memcpy(text_.data() + size_, s.data(), s.size());
        size_ += s.size();
    }
    // Appends the first `used` bytes of a 70-byte line buffer.
    void AppendLine(const char (&line)[kBlockLineLength], std::size_t used) {
        Room(kBlockLineLength);
        std::memcpy(text_.data() + size_, line, kBlockLineLength);
        size_ += used;
    }
    std::string Take() {
        text_.resize(size_);
        return std::move(text_);
    }

private:
    void Room(std::size_t n) {
        if (size_ + n > text_.size()) text_.resize(std::max(size_ + n, text_.size() + text_.size() / 2));
    }
    std::string text_;
    std::size_t size_ = 0;
};

}  // namespace vektrum::detail
