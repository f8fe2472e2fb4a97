/*
 * Checks that RecognizeFile tries the code form before plain text and refuses input that is
 * neither. DefaultAxisSet must give the axes of the program in both forms.
 */
#include "core/formats/open_file.h"

#include <gtest/gtest.h>

using namespace vektrum;

namespace {

const std::string kHeader(kHeaderLine);

TEST(RecognizeFile, CodeFirstThenTextThenNeither) {
    const std::string five = "1       +0001   +0002   +0003   +0004   -0005   02   000   0   3   K\r\n";
    auto code = RecognizeFile(std::string_view(WriteCodeFile(kHeader + five, AxisSet::Five)));
    ASSERT_TRUE(code.ok);
    EXPECT_EQ(code.type, FileType::Code);
    EXPECT_EQ(DefaultAxisSet(code), AxisSet::Five);

    auto text = RecognizeFile(std::string_view(kHeader + five));
    ASSERT_TRUE(text.ok);
    EXPECT_EQ(text.type, FileType::Text);
    EXPECT_EQ(text.text, kHeader + five);
    EXPECT_EQ(DefaultAxisSet(text), AxisSet::Five);

    // Empty input, the 0x10 byte that opens a code file with nothing after it, text without a line
    // end, and a high byte after the first line feed all fail with the same message.
    for (std::string bad : {std::string(), std::string("\x10"), std::string("hello"), std::string("x\n\xC0")}) {
        auto f = RecognizeFile(std::string_view(bad));
        EXPECT_FALSE(f.ok);
        EXPECT_EQ(f.message, kMsgNeitherTextNorCode);
    }
}

}  // namespace
