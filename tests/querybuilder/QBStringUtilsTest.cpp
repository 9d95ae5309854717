/*
 * Unit tests for the builder's string helpers. They cover quoting and unquoting, splitting a
 * dotted name, finding text by position, spotting operator characters, upper-casing a list,
 * encoding and decoding Pascal-style string literals, and hit-testing a polyline. Each test only
 * calls the helpers with fixed inputs and compares the results.
 */
#include "querybuilder/QBStringUtils.h"

#include <gtest/gtest.h>
#include <string>

namespace orv::qb {
namespace {

TEST(Quoting, QuoteAndUnquote) {
    EXPECT_EQ(QuoteWith("it's", '\'', '\''), "'it''s'");
    EXPECT_EQ(QuoteWith("a]b", '[', ']'), "[a]b]");
    EXPECT_EQ(QuoteIfNotQuoted("'x'", '\'', '\''), "'x'");
    // A text that is not already enclosed gets quoted, and its stray quote is doubled as it is
    // escaped.
    EXPECT_EQ(QuoteIfNotQuoted("x'", '\'', '\''), "'x'''");
    EXPECT_EQ(Unquote("'it''s'", '\'', '\''), "it's");
    EXPECT_EQ(Unquote("[a]", '[', ']'), "a");
    // An opening bracket with no closing one is not treated as quoted, so the text comes back
    // unchanged.
    EXPECT_EQ(Unquote("[a", '[', ']'), "[a");
    EXPECT_EQ(Unquote("x", '\'', '\''), "x");
    EXPECT_EQ(Unquote("abc", '\'', '\''), "abc");
}

struct TDottedCase {
    std::string Text;
    std::string Qualifier;
    std::string Name;
};

class DottedNames : public ::testing::TestWithParam<TDottedCase> {};

TEST_P(DottedNames, SplitAtTheLastDotOutsideQuotes) {
    EXPECT_EQ(ExtractQualifier(GetParam().Text, '"', '"'), GetParam().Qualifier);
    EXPECT_EQ(ExtractName(GetParam().Text, '"', '"'), GetParam().Name);
}

// Splitting happens at the last dot that is outside quotes: "S.T.F" gives qualifier "S.T", the dot
// inside "a.b" is ignored, and "T." gives an empty name.
INSTANTIATE_TEST_SUITE_P(Cases, DottedNames,
                         ::testing::Values(TDottedCase{"T.F", "T", "F"}, TDottedCase{"F", "", "F"},
                                           TDottedCase{"S.T.F", "S.T", "F"},
                                           TDottedCase{"T.\"a.b\"", "T", "\"a.b\""},
                                           TDottedCase{"\"x.y\".F", "\"x.y\"", "F"},
                                           TDottedCase{"\"a.b\"", "", "\"a.b\""},
                                           TDottedCase{"T.", "T", ""}));

TEST(Helpers, PositionsOperatorsAndCase) {
    // "A.B.c" holds "B." at 0-based index 2, and the result 3 shows the position is 1-based. The
    // result 0 on the case-sensitive search means no match.
    EXPECT_EQ(PosCase("b.", "A.B.c", false), 3);
    EXPECT_EQ(PosCase("b.", "A.B.c", true), 0);
    EXPECT_TRUE(HasOperatorChar("a+b"));
    EXPECT_TRUE(HasOperatorChar("a||b"));
    EXPECT_FALSE(HasOperatorChar("T.A"));
    EXPECT_FALSE(HasOperatorChar("   "));
    std::vector<std::string> list{"sum", "Max"};
    UpperCaseList(list);
    EXPECT_EQ(list, (std::vector<std::string>{"SUM", "MAX"}));
}

TEST(PascalStrings, EncodesControlCharactersAndReadsThemBack) {
    EXPECT_EQ(EncodePascalString("SELECT\r\nx", '\'', '#'), "''SELECT'#13#10'x''");
    // Each text must survive encoding and decoding unchanged. The list includes the empty string,
    // control characters at the start and the end, and multi-byte UTF-8.
    for (const std::string& text :
         {std::string(), std::string("plain"), std::string("it's"), std::string("\r\nlead"),
          std::string("trail\t"), std::string("''"),
          std::string("a\x01\x1f"
                      "b"),
          std::string("caf\xC3\xA9")})
        EXPECT_EQ(DecodePascalString(EncodePascalString(text, '\'', '#'), '\'', '#'), text);
    // Codes that cannot be read are skipped.
    EXPECT_EQ(DecodePascalString("''a'#x#65'b''", '\'', '#'), "aAb");
}

TEST(Polyline, HitsTheFirstSegmentWithinTolerance) {
    const std::vector<TQBPoint> points{{0, 0}, {100, 0}, {100, 50}, {0, 100}};
    EXPECT_EQ(HitTestPolyline(points, {50, 2}, 3), 0);
    EXPECT_EQ(HitTestPolyline(points, {50, 5}, 3), -1);
    EXPECT_EQ(HitTestPolyline(points, {98, 25}, 3), 1);
    // The point (96,53) is more than 3 from the end of segment 1 at (100,50). It is about 0.9 from
    // segment 2, whose line is x + 2y = 200.
    EXPECT_EQ(HitTestPolyline(points, {96, 53}, 3), 2); // beyond the vertical's extent
    EXPECT_EQ(HitTestPolyline(points, {50, 75}, 2), 2);
    EXPECT_EQ(HitTestPolyline(points, {50, 80}, 2), -1);
    // (101,0) is 1 past the end of segment 0 but 1 from the vertical segment 1, so segment ends
    // limit a hit.
    EXPECT_EQ(HitTestPolyline(points, {101, 0}, 3), 1); // past the horizontal's end
    EXPECT_EQ(HitTestPolyline({{5, 5}}, {5, 5}, 3), -1);
}

} // namespace
} // namespace orv::qb
