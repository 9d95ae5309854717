/*
 * Checks both conversions between UTF-8 and ISO 8859-1 text. A table of cases must survive the
 * trip in each direction. Then one-way cases feed UTF-8 input that holds characters ISO 8859-1
 * lacks, or bytes that are not valid UTF-8.
 */
#include "firebird/FbCharset.h"

#include <gtest/gtest.h>
#include <string>

namespace orv::fb {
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
}

// The name generator makes each case's label its test name, so every label must be unique and
// usable as a gtest name. The Empty case checks that empty input gives empty output both ways.
INSTANTIATE_TEST_SUITE_P(
    Cases, Charset,
    ::testing::Values(TCharsetCase{"Ascii", "Paris 75", "Paris 75"},
                      TCharsetCase{"Accents", "M\xC3\xBCnchen \xC3\xA9t\xC3\xA9",
                                   "M\xFCnchen \xE9t\xE9"},
                      TCharsetCase{"EdgesOfTheRange", "\xC2\x80\xC3\xBF", "\x80\xFF"},
                      TCharsetCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Charset, WhatLatin1CannotHoldBecomesAQuestionMark) {
    // Each character that ISO 8859-1 cannot hold becomes one '?', however many UTF-8 bytes it
    // takes. The spaces between them are kept.
    EXPECT_EQ(Utf8ToLatin1("5 \xE2\x82\xAC \xF0\x9F\x98\x80"), "5 ? ?");
    // Bytes that are not UTF-8 are taken as ISO 8859-1 already.
    EXPECT_EQ(Utf8ToLatin1("M\xFCnchen \xC3"), "M\xFCnchen \xC3");
    EXPECT_EQ(Utf8ToLatin1("\xC0\x80"), "\xC0\x80"); // overlong
}

} // namespace
} // namespace orv::fb
