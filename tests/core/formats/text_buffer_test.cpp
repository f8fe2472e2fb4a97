#include "core/formats/text_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace vektrum;

// Buffers of every size class hold exactly the bytes written into them: empty, small (from
// the heap), and large ones that take whole huge pages but report the size asked for.
TEST(TextBuffer, HoldsWhatIsWritten) {
    const struct {
        const char* name;
        std::size_t size;
    } rows[] = {
        {"empty", 0},
        {"one_line", 67},
        {"just_below_large", (std::size_t{4} << 20) - 1},
        {"large_not_whole_pages", (std::size_t{5} << 20) + 123},
    };
    for (const auto& r : rows) {
        std::string expected(r.size, '\0');
        for (std::size_t i = 0; i < r.size; ++i) expected[i] = static_cast<char>('A' + i % 23);
        TextBuffer written = TextBuffer::ForOverwrite(r.size);
        ASSERT_EQ(written.size(), r.size) << r.name;
        for (std::size_t i = 0; i < r.size; ++i) written.data()[i] = expected[i];
        EXPECT_TRUE(written == expected) << r.name;
        EXPECT_TRUE(TextBuffer(expected) == written) << r.name;
        written.ShrinkTo(r.size / 2);
        EXPECT_EQ(written.view(), std::string_view(expected).substr(0, r.size / 2)) << r.name;
    }
}

}  // namespace
