#include "QBRoundTripCases.h"
#include "QBTestSupport.h"
#include "querybuilder/TQBIBSelectParser.h"

#include <gtest/gtest.h>

namespace orv::qb {
namespace {

class RoundTrip : public ::testing::TestWithParam<std::string> {};

// Writing what was read and reading it again changes nothing: the second generation is the
// first one, letter for letter.
TEST_P(RoundTrip, SecondGenerationEqualsTheFirst) {
    TQBIBSelectParser parser;
    parser.ParseSQL(GetParam());
    ASSERT_TRUE(parser.Valid());
    const std::string first = parser.GetSQL();
    const std::string model = test::DescribeModel(parser);
    parser.ParseSQL(first);
    ASSERT_TRUE(parser.Valid()) << first;
    EXPECT_EQ(parser.GetSQL(), first);
    EXPECT_EQ(test::DescribeModel(parser), model);

    // The base flavour reads the same subset minus its extensions.
    if (GetParam().find("FIRST") != std::string::npos ||
        GetParam().find("CONTAINING") != std::string::npos)
        return;
    TQBSelectParser base;
    base.ParseSQL(GetParam());
    const std::string baseFirst = base.GetSQL();
    base.ParseSQL(baseFirst);
    EXPECT_EQ(base.GetSQL(), baseFirst);
}

INSTANTIATE_TEST_SUITE_P(Statements, RoundTrip, ::testing::ValuesIn(test::RoundTripStatements()));

} // namespace
} // namespace orv::qb
