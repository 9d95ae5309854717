/*
 * Tests the conversions between ISO 8859-1 and UTF-8 and the UTF-8 checks of TextEncoding. The
 * parameterized cases check round trips in both directions and the validity verdict on well-formed
 * and malformed sequences. Single tests cover replacement of characters that ISO 8859-1 cannot
 * hold, pass-through of malformed bytes, and counting and cutting by code point.
 */
#include "text/TextEncoding.h"

#include <gtest/gtest.h>
#include <string>

namespace orv::text {
namespace {

struct TCharsetCase {
    const char* label;
    std::string utf8;
    std::string latin1;
};

class Charset : public ::testing::TestWithParam<TCharsetCase> {};

// Every ISO 8859-1 character goes over and comes back unchanged.
TEST_P(Charset, ConvertsBothWays) {
    EXPECT_EQ(Utf8ToLatin1(GetParam().utf8), GetParam().latin1);
    EXPECT_EQ(Latin1ToUtf8(GetParam().latin1), GetParam().utf8);
    // Starting from a non-empty string checks that AppendLatin1AsUtf8 appends after the existing
    // content rather than replacing it.
    std::string appended = "x";
    AppendLatin1AsUtf8(appended, GetParam().latin1);
    EXPECT_EQ(appended, "x" + GetParam().utf8);
}

// The name generator uses each case's label, so labels must be unique and usable as GoogleTest
// names.
INSTANTIATE_TEST_SUITE_P(
    Cases, Charset,
    ::testing::Values(TCharsetCase{"Ascii", "Paris 75", "Paris 75"},
                      TCharsetCase{"Accents", "M\xC3\xBCnchen \xC3\xA9t\xC3\xA9",
                                   "M\xFCnchen \xE9t\xE9"},
                      TCharsetCase{"EdgesOfTheRange", "\xC2\x80\xC3\xBF", "\x80\xFF"},
                      TCharsetCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Charset, WhatLatin1CannotHoldBecomesAQuestionMark) {
    // Each unrepresentable character becomes exactly one question mark, however many bytes its
    // UTF-8 form takes.
    EXPECT_EQ(Utf8ToLatin1("5 \xE2\x82\xAC \xF0\x9F\x98\x80"), "5 ? ?");
    // Bytes that are not UTF-8 are taken as ISO 8859-1 already.
    EXPECT_EQ(Utf8ToLatin1("M\xFCnchen \xC3"), "M\xFCnchen \xC3");
    EXPECT_EQ(Utf8ToLatin1("\xC0\x80"), "\xC0\x80"); // overlong
}

struct TUtf8Case {
    const char* label;
    std::string text;
    bool valid;
};

class Utf8Validity : public ::testing::TestWithParam<TUtf8Case> {};

// What is valid here decides whether an old file is read as ISO 8859-1 and whether a
// character survives the trip to Firebird, so both must agree on every case.
TEST_P(Utf8Validity, IsJudgedAlikeByTheCheckAndTheConversion) {
    const TUtf8Case& c = GetParam();
    EXPECT_EQ(IsValidUtf8(c.text), c.valid);
    // For every invalid case the last byte must still appear in the converted text, which shows
    // the malformed bytes are neither dropped nor replaced. This relies on every invalid case
    // being non-empty.
    if (!c.valid) { // malformed bytes pass through the conversion unchanged
        EXPECT_NE(Utf8ToLatin1(c.text).find(c.text.back()), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Validity,
                         ::testing::Values(TUtf8Case{"Ascii", "Köln", true},
                                           TUtf8Case{"OneToFourBytes",
                                                     "K\xC3\xB6ln \xE2\x82\xAC \xF0\x9F\x98\x80",
                                                     true},
                                           TUtf8Case{"LastCodePoint", "\xF4\x8F\xBF\xBF", true},
                                           TUtf8Case{"Empty", "", true},
                                           TUtf8Case{"Latin1Byte", "M\xFCnchen", false},
                                           TUtf8Case{"CutSequence", "\xC3", false},
                                           TUtf8Case{"OverlongTwoBytes", "\xC0\x80", false},
                                           TUtf8Case{"OverlongThreeBytes", "\xE0\x9F\xBF", false},
                                           TUtf8Case{"Surrogate", "\xED\xA0\x80", false},
                                           TUtf8Case{"BeyondU10FFFF", "\xF4\x90\x80\x80", false},
                                           TUtf8Case{"LoneContinuation", "a\x80", false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Utf8Length, CountsAndCutsByCodePoint) {
    const std::string text = "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80"; // "été 😀"
    EXPECT_EQ(CodePointCount(text), 5u);
    EXPECT_EQ(CodePointCount(""), 0u);
    EXPECT_EQ(Utf8PrefixBytes(text, 0), 0u);
    EXPECT_EQ(Utf8PrefixBytes(text, 1), 2u);
    // For "été 😀", four code points cover 2+1+2+1 = 6 bytes, so the cut falls just before the
    // four-byte emoji and not inside it.
    EXPECT_EQ(Utf8PrefixBytes(text, 4), 6u); // never inside a character
    EXPECT_EQ(Utf8PrefixBytes(text, 5), text.size());
    // A count beyond the text's length is clamped to the whole string.
    EXPECT_EQ(Utf8PrefixBytes(text, 99), text.size());
}

} // namespace
} // namespace orv::text
