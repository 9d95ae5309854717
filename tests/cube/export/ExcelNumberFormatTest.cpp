#include "cube/export/ExcelNumberFormat.h"

#include <gtest/gtest.h>

namespace orv::cube {
namespace {

struct TFormatCase {
    const char* pattern;
    const char* excel;
};

void PrintTo(const TFormatCase& c, std::ostream* os) {
    *os << '"' << c.pattern << '"';
}

class ExcelNumberFormatTest : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(ExcelNumberFormatTest, ShowsNumbersAsTheDisplayFormatDoes) {
    EXPECT_EQ(ExcelNumberFormat(GetParam().pattern), GetParam().excel);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, ExcelNumberFormatTest,
    ::testing::Values(
        TFormatCase{"", "General"},
        // The defaults of fresh fields: grouping, two minimum digits, blank zero.
        TFormatCase{"#0,0;-#0,0; ", "#,00;-#,00; "},
        TFormatCase{"#0,0.00##;-#0,0.00##; ", "#,00.00##;-#,00.00##; "},
        // A comma after the digits groups here; in a spreadsheet it would divide by 1000.
        TFormatCase{"0,", "#,0"}, TFormatCase{"#,##0.00", "#,##0.00"}, TFormatCase{"0.0", "0.0"},
        TFormatCase{"0.00E+00", "0.00E+00"},
        // Literal text is quoted: letters and "%" are codes to a spreadsheet.
        TFormatCase{"0.0 %", "0.0 \"%\""}, TFormatCase{"\"EUR\" #,##0", "\"EUR\" #,##0"},
        TFormatCase{"0 'kg'", "0 \"kg\""}, TFormatCase{"0\\d", "0\"d\""},
        TFormatCase{"0 \xE2\x82\xAC", "0 \"\xE2\x82\xAC\""},
        // An empty negative section shows the first behind a minus sign; an empty zero
        // section falls back to the first section, as leaving it out does.
        TFormatCase{"0.00;;0", "0.00;-0.00;0"}, TFormatCase{"0;(0);", "0;(0)"},
        TFormatCase{"0;-0;\"zero\";extra", "0;-0;\"zero\""}));

} // namespace
} // namespace orv::cube
