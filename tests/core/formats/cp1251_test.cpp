// The one Windows-1251 codec: every byte there and back, and what has no byte.
#include "core/formats/cp1251.h"

#include <gtest/gtest.h>

#include <string>

namespace vektrum {
namespace {

TEST(Cp1251, EveryByteGoesThereAndBack) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98) continue;  // the one byte without a character
        all += static_cast<char>(b);
        EXPECT_EQ(UnicodeToCp1251(Cp1251ToUnicode(static_cast<unsigned char>(b))), static_cast<char>(b)) << b;
    }
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
    EXPECT_EQ(Cp1251ToUnicode(0x98), u'\uFFFD');
    EXPECT_EQ(UnicodeToCp1251(0xFFFD), std::nullopt);
}

TEST(Cp1251, NamedCharacters) {
    const struct {
        const char* name;
        std::string utf8;
        std::string cp1251;
    } rows[] = {
        {"ascii_with_line_end", "X+0012\r\n", "X+0012\r\n"}, {"capital_and_small_yo", "Ёё", "\xA8\xB8"},
        {"alphabet_ends", "АЯая", "\xC0\xDF\xE0\xFF"},       {"number_sign_and_dash", "№ —", "\xB9 \x97"},
        {"euro_and_guillemets", "€«»", "\x88\xAB\xBB"},      {"ukrainian_letters", "ЇіҐ", "\xAF\xB3\xA5"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Utf8ToCp1251(row.utf8), row.cp1251);
        EXPECT_EQ(Cp1251ToUtf8(row.cp1251), row.utf8);
    }
}

// Characters Windows-1251 lacks and broken UTF-8 become the replacement, one for each
// character or stray byte, and nothing else is lost.
TEST(Cp1251, WhatHasNoByteIsReplaced) {
    const struct {
        const char* name;
        std::string utf8;
        std::string cp1251;
    } rows[] = {
        {"chinese", "a中b", "a?b"},
        {"four_byte_emoji",
         "a\xF0\x9F\x98\x80"
         "b",
         "a?b"},
        {"overlong_slash",
         "a\xC0\xAF"
         "b",
         "a??b"},
        {"cut_at_the_end", "Я\xD0", "\xDF?"},
        {"encoded_surrogate", "\xED\xA0\x80", "???"},
        {"stray_continuation", "\x80x", "?x"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Utf8ToCp1251(row.utf8), row.cp1251);
    }
    EXPECT_EQ(Utf8ToCp1251("中", '_'), "_");
}

}  // namespace
}  // namespace vektrum
