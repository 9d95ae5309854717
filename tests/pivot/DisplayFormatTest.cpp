#include "pivot/TPivotDisplayFormat.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace orv::pivot {
namespace {

struct TFormatCase {
    const char* pattern;
    double value;
    const char* expected;
};

void PrintTo(const TFormatCase& c, std::ostream* os) {
    *os << '"' << c.pattern << "\" " << c.value;
}

class DisplayFormatTest : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(DisplayFormatTest, FormatsWithEnglishSeparators) {
    const TFormatCase& c = GetParam();
    EXPECT_EQ(TPivotDisplayFormat(c.pattern).Format(c.value, TPivotNumberSymbols{}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, DisplayFormatTest,
    ::testing::Values(
        // The two formats fresh integer and floating-point fields get.
        TFormatCase{"#0,0;-#0,0; ", 1234567, "1,234,567"}, TFormatCase{"#0,0;-#0,0; ", 0, " "},
        TFormatCase{"#0,0;-#0,0; ", -1234, "-1,234"},
        TFormatCase{"#0,0;-#0,0; ", 0.4, " "},  // rounds to zero: zero section
        TFormatCase{"#0,0;-#0,0; ", -0.4, " "}, // no "-0"
        TFormatCase{"#0,0;-#0,0; ", 2.5, "03"}, // "0" places are a minimum of two digits
        TFormatCase{"#0,0;-#0,0; ", 999.5, "1,000"},
        TFormatCase{"#0,0.00##;-#0,0.00##; ", 1234.5, "1,234.50"},
        TFormatCase{"#0,0.00##;-#0,0.00##; ", 1234.56789, "1,234.5679"},
        TFormatCase{"#0,0.00##;-#0,0.00##; ", 1234.56785, "1,234.5679"},
        TFormatCase{"#0,0.00##;-#0,0.00##; ", -0.125, "-00.125"},
        TFormatCase{"#0,0.00##;-#0,0.00##; ", 0.00001, " "},
        TFormatCase{"#0,0.00##;-#0,0.00##; ", 1e15, "1,000,000,000,000,000.00"},
        // One section: negatives get a minus sign in front.
        TFormatCase{"#,##0.00", -1234.5, "-1,234.50"}, TFormatCase{"#,##0.00", 0, "0.00"},
        TFormatCase{"0.00", 2.675, "2.68"}, // decimal rounding, half away from zero
        TFormatCase{"0.00", -2.675, "-2.68"}, TFormatCase{"0", 0.5, "1"}, TFormatCase{"#", 0, ""},
        TFormatCase{"#.##", 0.5, ".5"}, TFormatCase{"000", 7, "007"}, TFormatCase{"0.##", 3, "3"},
        // Empty sections fall back to the first.
        TFormatCase{"0.0;;", -1.25, "-1.3"}, TFormatCase{"0.0;;", 0, "0.0"},
        TFormatCase{"0.0;(0.0)", -1.25, "(1.3)"},
        // Literals: quoted, escaped, and plain characters in place.
        TFormatCase{"\"EUR \"#,##0", 1500, "EUR 1,500"}, TFormatCase{"0 'pcs'", 12, "12 pcs"},
        TFormatCase{"0\\%", 50, "50%"}, TFormatCase{"\"a;b\"0;\"neg\"0", -3, "neg3"},
        TFormatCase{"[0]", 5, "[5]"},
        // Exponents.
        TFormatCase{"0.00E+00", 1234.5, "1.23E+03"}, TFormatCase{"0.00E+00", 0.000123, "1.23E-04"},
        TFormatCase{"0.00E-00", 1234.5, "1.23E03"}, TFormatCase{"0.00E-0", 0.0123, "1.23E-2"},
        TFormatCase{"0.0e+0", 9.96, "1.0e+1"}, TFormatCase{"00.0E+0", 12345, "12.3E+3"},
        TFormatCase{"0.00E+00", -1234.5, "-1.23E+03"},
        // No pattern: general form.
        TFormatCase{"", 1234567, "1234567"}, TFormatCase{"", 0.1 + 0.2, "0.3"},
        TFormatCase{"", -2.5, "-2.5"}));

TEST(DisplayFormatTest, UsesTheGivenSeparators) {
    const TPivotNumberSymbols german{",", ".", "-"};
    EXPECT_EQ(TPivotDisplayFormat("#0,0.00##;-#0,0.00##; ").Format(1234567.891, german),
              "1.234.567,891");
    EXPECT_EQ(TPivotDisplayFormat("#0,0;-#0,0; ").Format(-1234567, german), "-1.234.567");
    EXPECT_EQ(TPivotDisplayFormat("").Format(-0.25, german), "-0,25");
}

TEST(DisplayFormatTest, NonFiniteValuesDoNotBreakFormatting) {
    const TPivotDisplayFormat format("#0,0.00");
    EXPECT_EQ(format.Format(std::numeric_limits<double>::infinity(), {}), "INF");
    EXPECT_EQ(format.Format(std::nan(""), {}), "NAN");
}

} // namespace
} // namespace orv::pivot
