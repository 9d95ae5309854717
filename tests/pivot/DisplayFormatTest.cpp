#include "pivot/TPivotDisplayFormat.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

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

// What a report needs to size a column without writing every figure: the widest text of a
// magnitude has at least as many digits as any smaller number's text, and every other
// character they have; numbers that round to zero have the zero section's text.
TEST(DisplayFormatTest, WidestTextBoundsTheTextsOfSmallerNumbers) {
    auto digits = [](const std::string& text) {
        return std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    auto others = [](std::string text) {
        std::erase_if(text, [](char c) { return c >= '0' && c <= '9'; });
        std::sort(text.begin(), text.end());
        return text;
    };
    std::mt19937_64 random(11);
    for (const char* pattern : {"#0,0.00##;-#0,0.00##; ", "#0,0;-#0,0; ", "0.0;(0.0)", "#,##0.##",
                                "\"EUR \"#,##0.00", "000.0##"}) {
        SCOPED_TRACE(pattern);
        const TPivotDisplayFormat format(pattern);
        for (const double bound : {1.0, 999.995, 1e6, -54321.5, -1.0}) {
            const std::string widest = format.WidestText(bound, {}).value();
            for (int i = 0; i < 200; ++i) {
                // Smaller magnitudes of the same sign, many of them with fewer decimals.
                const double scale = std::ldexp(1.0, -static_cast<int>(random() % 40));
                double u = bound * scale * static_cast<double>(random() % 1000) / 1000;
                if (i % 2)
                    u = std::round(u * 100) / 100;
                const std::string text = format.Format(u, {});
                if (text == format.Format(0, {}))
                    continue;
                SCOPED_TRACE(text + " within " + widest);
                EXPECT_LE(digits(text), digits(widest));
                const std::string mine = others(text), theirs = others(widest);
                EXPECT_TRUE(std::includes(theirs.begin(), theirs.end(), mine.begin(), mine.end()));
            }
        }
    }
    EXPECT_EQ(TPivotDisplayFormat("#0,0.00##").WidestText(1234.5, {}), "1,234.5000");
    EXPECT_EQ(TPivotDisplayFormat("#0,0;-#0,0; ").WidestText(0.25, {}), " ");
    EXPECT_FALSE(TPivotDisplayFormat("").WidestText(5, {}));
    EXPECT_FALSE(TPivotDisplayFormat("0.00E+00").WidestText(5, {}));
}

} // namespace
} // namespace orv::pivot
