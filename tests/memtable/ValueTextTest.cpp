/*
 * Checks the memtable value text conversions: floats, fixed-scale decimals, dates, times and
 * date-times through valuetext, and percent escapes and six-bit byte encoding through csv. Each
 * group writes known values and compares the text, then parses texts back, including texts that
 * must be refused.
 */
#include "memtable/TmtbCsvText.h"
#include "memtable/TmtbValueText.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace orv::memtable::test {
namespace {

namespace vt = valuetext;

// Values round to 15 significant digits, so 999999999999999.9 carries to 1E15. Text is plain from
// 0.00001 up to 15 integer digits and uses an exponent outside that range. Negative zero prints as
// 0.
TEST(ValueTextTest, FloatsUseFifteenSignificantDigits) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1234.5, "1234.5"},
        {-0.5, "-0.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {100.0, "100"},
        {0.00001, "0.00001"},
        {0.00000999, "9.99E-6"},
        {-1.5e-7, "-1.5E-7"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.9, "1E15"},
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {123456789012345678.0, "1.23456789012346E17"},
        {5e-324, "4.94065645841247E-324"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const auto& [value, text] : cases) {
        std::string out;
        vt::AppendFloat(out, value);
        EXPECT_EQ(out, text) << value;
        double back = 0;
        // INF and NAN must parse here, even though "infinity" is refused below.
        ASSERT_TRUE(vt::ParseFloat(out, back)) << out;
        std::string again;
        vt::AppendFloat(again, back);
        EXPECT_EQ(again, out); // reading the text back gives the same text
    }
    double v;
    for (const char* bad : {"", "1,5", "1.2.3", "abc", "infinity", "0x10", "--1"})
        EXPECT_FALSE(vt::ParseFloat(bad, v)) << bad;
}

// Mantissas are scaled integers: 123400 at scale 4 is 12.34, with trailing zeros dropped. Reading
// at scale 4 rounds half away from zero, so -1.23455 gives -12346, and 1E2 gives 100 * 10^4.
TEST(ValueTextTest, DecimalsKeepTheirScale) {
    const std::tuple<int64_t, int, const char*> written[] = {
        {0, 4, "0"},
        {-1, 4, "-0.0001"},
        {123400, 4, "12.34"},
        {-70000, 4, "-7"},
        {5, 0, "5"},
        {INT64_MIN, 4, "-922337203685477.5808"},
        {100, 4, "0.01"},
        {-123400, 4, "-12.34"},
        {1000000, 18, "0.000000000001"},
    };
    for (const auto& [mantissa, scale, text] : written) {
        std::string out;
        vt::AppendDecimal(out, mantissa, scale);
        EXPECT_EQ(out, text);
    }
    const std::tuple<const char*, int64_t> read[] = {
        {"12.34", 123400}, {"1.23456", 12346}, {"-1.23455", -12346}, {"+7", 70000},
        {" 0.5 ", 5000},   {"1E2", 1000000},   {".5", 5000},
    };
    for (const auto& [text, mantissa] : read) {
        int64_t m = 0;
        ASSERT_TRUE(vt::ParseDecimal(text, 4, m)) << text;
        EXPECT_EQ(m, mantissa) << text;
    }
    int64_t m;
    for (const char* bad : {"", "-", "1.2.3", "12a", "99999999999999999999"})
        EXPECT_FALSE(vt::ParseDecimal(bad, 4, m)) << bad;
}

TEST(ValueTextTest, DatesAndTimes) {
    int32_t days;
    // Dates are day/month/year: 1/13/2007 has no month 13, and 29/02 holds only in a leap year
    // such as 2008. A two-digit 07 reads as 2007.
    ASSERT_TRUE(vt::ParseDate("05/03/2007", days));
    EXPECT_EQ(days, 39146); // the day count of 5 March 2007
    int32_t other;
    for (const char* same : {"5/3/2007", " 05/03/2007", "5/3/07"}) {
        ASSERT_TRUE(vt::ParseDate(same, other)) << same;
        EXPECT_EQ(other, days) << same;
    }
    for (const char* bad :
         {"29/02/2007", "31/04/2007", "00/01/2007", "1/13/2007", "1-1-2007", "01/01/2007 10:00"})
        EXPECT_FALSE(vt::ParseDate(bad, other)) << bad;
    ASSERT_TRUE(vt::ParseDate("29/02/2008", other));
    std::string out;
    vt::AppendDate(out, vt::DaysFromCivil(1, 1, 1));
    EXPECT_EQ(out, "01/01/0001");

    // Milliseconds since midnight: 7:05 PM is 19*3600000 + 5*60000 = 68700000, and 12 AM is hour
    // zero.
    const std::pair<const char*, int32_t> times[] = {
        {"07:05:09", 25509000}, {"7:05", 25500000},     {"7:05 PM", 68700000},
        {"12:00:00 AM", 0},     {"12:30 PM", 45000000}, {"23:59:59.5", 86399500},
    };
    for (const auto& [text, ms] : times) {
        int32_t t = -1;
        ASSERT_TRUE(vt::ParseTime(text, t)) << text;
        EXPECT_EQ(t, ms) << text;
    }
    int32_t t;
    for (const char* bad : {"24:00:00", "13:00 PM", "7", "07:60", "7:05:09 XM"})
        EXPECT_FALSE(vt::ParseTime(bad, t)) << bad;
    int64_t dt;
    ASSERT_TRUE(vt::ParseDateTime("05/03/2007 7:05 PM", dt));
    out.clear();
    vt::AppendDateTime(out, dt);
    EXPECT_EQ(out, "05/03/2007 19:05:00");
}

TEST(ValueTextTest, EscapesAndSixBitEncodingReverse) {
    // The explicit length keeps the embedded NUL. Unescape drops a trailing lone % and keeps the
    // character after an unknown escape.
    const std::string raw("100% \r\n\0end", 11);
    std::string escaped;
    csv::AppendEscaped(escaped, raw);
    EXPECT_EQ(escaped, "100%% %c%n%0end");
    EXPECT_EQ(csv::Unescape(escaped), raw);
    EXPECT_EQ(csv::Unescape("a%"), "a");
    EXPECT_EQ(csv::Unescape("%x"), "x");

    for (size_t n = 0; n < 12; ++n) {
        std::string bytes;
        for (size_t i = 0; i < n; ++i)
            bytes += char(0xA5 ^ (i * 37));
        std::string text;
        csv::AppendSixBit(text, bytes);
        // Each 3 bytes take 4 characters, with a partial group rounded up: 1 byte gives 2
        // characters, 2 bytes give 3.
        EXPECT_EQ(text.size(), (4 * n + 2) / 3);
        for (const char c : text)
            EXPECT_TRUE(c >= 32 && c <= 95);
        EXPECT_EQ(csv::DecodeSixBit(text), bytes) << n;
    }
}

TEST(ValueTextTest, Utf8IsCutToCharactersAndAtNul) {
    // The limit counts characters, not bytes: two characters keep three bytes here, and a NUL ends
    // the text early.
    EXPECT_EQ(vt::CutLength("\xC3\xA9t\xC3\xA9", 2), 3u);
    EXPECT_EQ(vt::CutLength(std::string_view("ab\0c", 4), 10), 2u);
}

} // namespace
} // namespace orv::memtable::test
