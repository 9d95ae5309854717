/*
 * Converts field values between their stored forms and text. Write* functions write into a
 * caller's buffer and return the end pointer; Append* run them through a kMaxValueText stack
 * buffer and append the result to a string. Parse* trim spaces and tabs and return false for text
 * that does not fit the form. Dates are day numbers with day 0 on 30 Dec 1899 in the Gregorian
 * calendar, written dd/mm/yyyy; decimals are int64 mantissas with a given count of decimal places.
 * The message builders give the text of conversion and range errors.
 */
#include "memtable/TmtbValueText.h"

#include "text/TextEncoding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace orv::memtable::valuetext {

namespace {

constexpr int64_t kMsPerDay = 86'400'000;
// Adding this turns days since 1 Jan 1970 into the day count.
constexpr int32_t kUnixEpochDay = 25569; // 1 Jan 1970 in the day count
constexpr int32_t kFirstDay = -693593;   // 1 Jan 0001
constexpr int32_t kLastDay = 2958465;    // 31 Dec 9999

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Writes v as two digits with a leading zero, so 7 gives "07"; v must be 0 to 99.
char* Write2(char* out, int v) {
    out[0] = char('0' + v / 10);
    out[1] = char('0' + v % 10);
    return out + 2;
}

// Each writer passed here must stay within kMaxValueText characters; only the written span is
// appended.
template <typename W> void AppendWith(std::string& out, W write) {
    char buf[kMaxValueText];
    out.append(buf, write(buf));
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads 1 to maxDigits digits.
bool ReadNumber(std::string_view& s, int maxDigits, int& value, int& digits) {
    value = 0;
    digits = 0;
    // Stops after maxDigits and leaves further digits for the caller to reject: "123" with a limit
    // of 2 reads 12 and leaves "3".
    while (!s.empty() && IsDigit(s.front()) && digits < maxDigits) {
        value = value * 10 + (s.front() - '0');
        s.remove_prefix(1);
        ++digits;
    }
    return digits > 0;
}

} // namespace

int32_t DaysFromCivil(int y, int m, int d) {
    // Moving January and February into the previous year puts the leap day at the end of a
    // March-based year. The year then splits into 400-year eras of 146097 days; doy is the day
    // within that year and doe the day within the era. Example, 1 Jan 1970: y 1969, era 4, yoe
    // 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0, so the result is
    // kUnixEpochDay.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int>(doe) - 719468 + kUnixEpochDay;
}

void CivilFromDays(int32_t days, int& year, int& month, int& day) {
    // Wide enough for any day number, not only those of years 1 to 9999.
    const int64_t z = int64_t{days} - kUnixEpochDay + 719468;
    // For negative z the era is rounded down, so doe is always 0 to 146096. Example, days 25569: z
    // 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, giving day 1, month 1, year 1970.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

bool IsValidDay(int32_t days) {
    return days >= kFirstDay && days <= kLastDay;
}

char* WriteInt(char* out, int64_t value) {
    return std::to_chars(out, out + kMaxValueText, value).ptr;
}

char* WriteFloat(char* out, double value) {
    // NaN and infinities get words that ParseFloat reads back; zero of either sign is written "0".
    if (std::isnan(value))
        return WriteText(out, "NAN");
    if (std::isinf(value))
        return WriteText(out, value < 0 ? "-INF" : "INF");
    if (value == 0) {
        *out++ = '0';
        return out;
    }
    const double magnitude = std::fabs(value);
    // Between 1e-5 and 1e15 the shortest fixed form is used as it stands when it has at most 15
    // significant digits, leading zeros not counted: 0.1 gives "0.1".
    if (magnitude >= 1e-5 && magnitude < 1e15) {
        // The shortest round-trip form is the 15-digit rounding whenever it has at most 15
        // significant digits (a double is far closer to it than half a 15th-digit unit).
        char fixed[64];
        const auto r = std::to_chars(fixed, fixed + sizeof fixed, value, std::chars_format::fixed);
        int significant = 0;
        bool leading = true;
        for (const char* p = fixed; p < r.ptr; ++p) {
            if (!IsDigit(*p))
                continue;
            if (leading && *p == '0')
                continue;
            leading = false;
            ++significant;
        }
        if (significant <= 15)
            return WriteText(out, std::string_view(fixed, size_t(r.ptr - fixed)));
    }
    // Significant digits and the decimal exponent of the first one (value = d.ddd * 10^x).
    char buf[64];
    // digitCount is the mantissa length without its point, so "1.25e+20" has 3 digits.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    char* e = static_cast<char*>(std::memchr(buf, 'e', r.ptr - buf));
    const char* mantissaStart = buf + (buf[0] == '-' ? 1 : 0);
    int digitCount = int(e - mantissaStart) - (e - mantissaStart > 1 ? 1 : 0);
    // The shortest form is the 15-digit rounding only where the double's spacing is far
    // below half a 15th-digit unit, which subnormal numbers do not give.
    if (digitCount > 15 || !std::isnormal(value)) {
        // Precision 14 rounds to 15 significant digits. Example: 0.1 + 0.2 is 0.30000000000000004,
        // 17 digits, so it becomes 3.00000000000000e-01 and, once trailing zeros are dropped,
        // "0.3".
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
        e = static_cast<char*>(std::memchr(buf, 'e', r.ptr - buf));
    }
    char digits[20];
    int n = 0;
    for (const char* p = mantissaStart; p < e; ++p)
        if (IsDigit(*p))
            digits[n++] = *p;
    while (n > 1 && digits[n - 1] == '0')
        --n;
    int exponent = 0;
    // from_chars does not take a leading '+', so it is skipped.
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), r.ptr, exponent);

    if (value < 0)
        *out++ = '-';
    // Exponents from -6 down and from 15 up use E notation with no '+': 1.5e20 gives "1.5E20" and
    // 1e-7 gives "1E-7".
    if (exponent <= -6 || exponent >= 15) {
        *out++ = digits[0];
        if (n > 1) {
            *out++ = '.';
            out = WriteText(out, std::string_view(digits + 1, size_t(n - 1)));
        }
        *out++ = 'E';
        return WriteInt(out, exponent);
    }
    // Digits 123 at exponent -3 would give "0.00123".
    if (exponent < 0) {
        out = WriteText(out, "0.");
        out = std::fill_n(out, -exponent - 1, '0');
        return WriteText(out, std::string_view(digits, size_t(n)));
    }
    const int intDigits = exponent + 1;
    // All digits fall before the point, and zeros fill up to it: digits 12 at exponent 3 give
    // "1200".
    if (n <= intDigits) {
        out = WriteText(out, std::string_view(digits, size_t(n)));
        return std::fill_n(out, intDigits - n, '0');
    }
    out = WriteText(out, std::string_view(digits, size_t(intDigits)));
    *out++ = '.';
    return WriteText(out, std::string_view(digits + intDigits, size_t(n - intDigits)));
}

// The value is mantissa / 10^scale. Example: mantissa -12345 at scale 4 splits into whole "1" and
// fraction "2345", written "-1.2345".
char* WriteDecimal(char* out, int64_t mantissa, int scale) {
    char buf[32];
    const bool negative = mantissa < 0;
    // Work on the magnitude as unsigned so that INT64_MIN is safe.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(mantissa) : uint64_t(mantissa);
    auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
    std::string_view digits(buf, r.ptr - buf);
    std::string_view whole;
    std::string_view fraction;
    if (static_cast<int>(digits.size()) <= scale) {
        whole = "0";
        fraction = digits;
    } else {
        whole = digits.substr(0, digits.size() - scale);
        fraction = digits.substr(digits.size() - scale);
    }
    // Counted before trailing zeros are cut, so the digits keep their places: mantissa 50 at scale
    // 4 gives fraction "50", two leading zeros, fraction "5" after trimming, and "0.005".
    const size_t leadingZeros = size_t(scale) - fraction.size();
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    // "-0" is written as "0".
    if (negative && (whole != "0" || !fraction.empty()))
        *out++ = '-';
    out = WriteText(out, whole);
    if (fraction.empty())
        return out;
    *out++ = '.';
    out = std::fill_n(out, leadingZeros, '0');
    return WriteText(out, fraction);
}

char* WriteDate(char* out, int32_t days) {
    int y, m, d;
    CivilFromDays(days, y, m, d);
    // Always zero-padded with a four-digit year: 5 Mar 2007 gives "05/03/2007".
    out = Write2(out, d);
    *out++ = '/';
    out = Write2(out, m);
    *out++ = '/';
    out = Write2(out, (y / 100) % 100);
    return Write2(out, y % 100);
}

char* WriteTime(char* out, int32_t msOfDay) {
    // Milliseconds are dropped, not rounded.
    const int seconds = msOfDay / 1000;
    out = Write2(out, seconds / 3600);
    *out++ = ':';
    out = Write2(out, seconds / 60 % 60);
    *out++ = ':';
    return Write2(out, seconds % 60);
}

char* WriteDateTime(char* out, int64_t ms) {
    int64_t days = ms / kMsPerDay;
    int64_t rest = ms % kMsPerDay;
    // % keeps the sign of ms, so a negative rest is turned into floor division: ms -1 gives day -1
    // and rest 86399999, written 29/12/1899 23:59:59.
    if (rest < 0) {
        rest += kMsPerDay;
        --days;
    }
    out = WriteDate(out, static_cast<int32_t>(days));
    // The time is left out when the moment is less than a second past midnight, so a plain date is
    // written as a date alone.
    if (rest / 1000 != 0) {
        *out++ = ' ';
        out = WriteTime(out, static_cast<int32_t>(rest));
    }
    return out;
}

void AppendInt(std::string& out, int64_t value) {
    AppendWith(out, [&](char* p) { return WriteInt(p, value); });
}

void AppendFloat(std::string& out, double value) {
    AppendWith(out, [&](char* p) { return WriteFloat(p, value); });
}

void AppendDecimal(std::string& out, int64_t mantissa, int scale) {
    AppendWith(out, [&](char* p) { return WriteDecimal(p, mantissa, scale); });
}

void AppendDate(std::string& out, int32_t days) {
    AppendWith(out, [&](char* p) { return WriteDate(p, days); });
}

void AppendTime(std::string& out, int32_t msOfDay) {
    AppendWith(out, [&](char* p) { return WriteTime(p, msOfDay); });
}

void AppendDateTime(std::string& out, int64_t ms) {
    AppendWith(out, [&](char* p) { return WriteDateTime(p, ms); });
}

bool ParseInt(std::string_view text, int64_t& value) {
    text = Trim(text);
    // from_chars rejects a leading '+', so one is removed; a '-' is left for it. Out-of-range
    // numbers and trailing characters give false.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool ParseFloat(std::string_view text, double& value) {
    text = Trim(text);
    // NAN, INF and -INF match in any letter case.
    if (EqualsNoCase(text, "NAN")) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (EqualsNoCase(text, "INF") || EqualsNoCase(text, "-INF")) {
        value = text.front() == '-' ? -std::numeric_limits<double>::infinity()
                                    : std::numeric_limits<double>::infinity();
        return true;
    }
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    // from_chars would also take "inf" and "nan" spellings; only numbers get here.
    const char first = text.front() == '-' && text.size() > 1 ? text[1] : text.front();
    if (!IsDigit(first) && first != '.')
        return false;
    // Exponent forms such as "1e5" are accepted; the whole text must be used.
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool ParseDecimal(std::string_view text, int scale, int64_t& mantissa) {
    text = Trim(text);
    std::string_view body = text;
    bool negative = false;
    if (!body.empty() && (body.front() == '-' || body.front() == '+')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    // Digits gather in 128 bits; the bound of 2^100 keeps each acc * 10 within them.
    unsigned __int128 acc = 0;
    int fracDigits = 0;
    bool seenPoint = false, anyDigit = false, dropping = false, roundUp = false, plain = true;
    for (const char c : body) {
        if (c == '.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (!IsDigit(c)) {
            // Any other character, such as a second point or an exponent letter, sends the whole
            // text to the double path.
            plain = false;
            break;
        }
        anyDigit = true;
        // Digits beyond the scale are dropped, and only the first decides rounding, applied to the
        // magnitude: at scale 2, "1.235" gives 124, "-1.235" gives -124 and "1.2349" gives 123.
        if (seenPoint && fracDigits == scale) {
            // The first dropped digit rounds half away from zero.
            if (!dropping)
                roundUp = c >= '5';
            dropping = true;
            continue;
        }
        acc = acc * 10 + unsigned(c - '0');
        if (seenPoint)
            ++fracDigits;
        if (acc > (unsigned __int128)1 << 100)
            return false;
    }
    if (!plain) {
        // Scientific notation: go through a double.
        double v;
        if (!ParseFloat(text, v) || !std::isfinite(v))
            return false;
        // Magnitudes from 9.2e18 up are refused, as they may not fit an int64.
        const double scaled = std::round(v * std::pow(10.0, scale));
        if (std::fabs(scaled) >= 9.2e18)
            return false;
        mantissa = static_cast<int64_t>(scaled);
        return true;
    }
    if (!anyDigit)
        return false;
    // Missing decimal places are filled in: "7" at scale 4 gives 70000.
    for (; fracDigits < scale; ++fracDigits)
        acc *= 10;
    if (roundUp)
        acc += 1;
    if (acc > (unsigned __int128)std::numeric_limits<int64_t>::max())
        return false;
    mantissa = negative ? -static_cast<int64_t>(acc) : static_cast<int64_t>(acc);
    return true;
}

bool ParseDate(std::string_view text, int32_t& days) {
    // The form files are written in, without the general parser's steps.
    if (text.size() == 10 && text[2] == '/' && text[5] == '/') {
        // Reached only by exactly dd/mm/yyyy; when any of its eight digits is not a digit, the
        // text goes on to the general parser below.
        const char* p = text.data();
        bool digits = true;
        for (const int i : {0, 1, 3, 4, 6, 7, 8, 9})
            digits = digits && IsDigit(p[i]);
        if (digits) {
            const int d = (p[0] - '0') * 10 + (p[1] - '0');
            const int m = (p[3] - '0') * 10 + (p[4] - '0');
            const int y =
                (p[6] - '0') * 1000 + (p[7] - '0') * 100 + (p[8] - '0') * 10 + (p[9] - '0');
            static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            if (y < 1 || m < 1 || m > 12 || d < 1)
                return false;
            const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
            // Gregorian leap years: 2000 is one and 1900 is not, so 29/02/1900 is refused.
            if (d > kDays[m - 1] + (m == 2 && leap ? 1 : 0))
                return false;
            days = DaysFromCivil(y, m, d);
            return true;
        }
    }
    text = Trim(text);
    int d, m, y, digits;
    // Day and month take 1 or 2 digits and the year 1 to 4, and nothing may follow.
    if (!ReadNumber(text, 2, d, digits) || text.empty() || text.front() != '/')
        return false;
    text.remove_prefix(1);
    if (!ReadNumber(text, 2, m, digits) || text.empty() || text.front() != '/')
        return false;
    text.remove_prefix(1);
    if (!ReadNumber(text, 4, y, digits) || !text.empty())
        return false;
    // Years of one or two digits pivot at 50: "1/2/49" is 2049 and "1/2/50" is 1950. Three-digit
    // years stand as written.
    if (digits <= 2)
        y += y < 50 ? 2000 : 1900;
    if (y < 1 || m < 1 || m > 12 || d < 1)
        return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kDays[m - 1] + (m == 2 && leap ? 1 : 0))
        return false;
    days = DaysFromCivil(y, m, d);
    return true;
}

bool ParseTime(std::string_view text, int32_t& msOfDay) {
    text = Trim(text);
    int marker = 0; // 1 AM, 2 PM
    auto takeMarker = [&](bool atEnd) {
        if (text.size() < 2)
            return;
        const std::string_view part = atEnd ? text.substr(text.size() - 2) : text.substr(0, 2);
        if (EqualsNoCase(part, "AM") || EqualsNoCase(part, "PM")) {
            marker = EqualsNoCase(part, "AM") ? 1 : 2;
            text = Trim(atEnd ? text.substr(0, text.size() - 2) : text.substr(2));
        }
    };
    // An AM or PM marker in any letter case is taken from the end, or failing that from the start,
    // so "3:05 pm" and "PM 3:05" both parse.
    takeMarker(true);
    if (marker == 0)
        takeMarker(false);
    int h, m = 0, s = 0, ms = 0, digits;
    if (!ReadNumber(text, 2, h, digits) || text.empty() || text.front() != ':')
        return false;
    text.remove_prefix(1);
    if (!ReadNumber(text, 2, m, digits))
        return false;
    if (!text.empty() && text.front() == ':') {
        text.remove_prefix(1);
        if (!ReadNumber(text, 2, s, digits))
            return false;
        if (!text.empty() && text.front() == '.') {
            text.remove_prefix(1);
            if (!ReadNumber(text, 3, ms, digits))
                return false;
            // Milliseconds are scaled as a decimal fraction: ".5" gives 500 and ".05" gives 50.
            for (; digits < 3; ++digits)
                ms *= 10;
        }
    }
    if (!text.empty())
        return false;
    if (marker != 0) {
        if (h < 1 || h > 12)
            return false;
        // With a marker, 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
        h = h % 12 + (marker == 2 ? 12 : 0);
    }
    if (h > 23 || m > 59 || s > 59)
        return false;
    msOfDay = ((h * 60 + m) * 60 + s) * 1000 + ms;
    return true;
}

bool ParseDateTime(std::string_view text, int64_t& ms) {
    text = Trim(text);
    // The first space after trimming splits date from time, so "01/02/2003 3:00 PM" hands "3:00
    // PM" to ParseTime. With no space the time is midnight.
    const size_t space = text.find(' ');
    int32_t days, time = 0;
    if (!ParseDate(text.substr(0, space), days))
        return false;
    if (space != std::string_view::npos && !ParseTime(text.substr(space + 1), time))
        return false;
    // Example: day 1 at 00:00:01 gives 86401000.
    ms = int64_t(days) * kMsPerDay + time;
    return true;
}

std::string NotValidMessage(std::string_view text, TmtbFieldType type) {
    std::string what;
    switch (type) {
    case TmtbFieldType::ftFloat:
    case TmtbFieldType::ftCurrency:
        what = "floating point value";
        break;
    case TmtbFieldType::ftBCD:
    case TmtbFieldType::ftFMTBcd:
        what = "BCD value";
        break;
    case TmtbFieldType::ftDate:
        what = "date";
        break;
    case TmtbFieldType::ftTime:
        what = "time";
        break;
    case TmtbFieldType::ftDateTime:
    case TmtbFieldType::ftTimeStamp:
        what = "date and time";
        break;
    case TmtbFieldType::ftBoolean:
        what = "boolean value";
        break;
    default:
        what = "integer value";
        break;
    }
    // Example: "'abc' is not a valid date".
    return "'" + std::string(text) + "' is not a valid " + what;
}

std::string OutOfRangeMessage(int64_t value, std::string_view fieldName, int64_t low,
                              int64_t high) {
    return std::to_string(value) + " is not a valid value for field '" + std::string(fieldName) +
           "'. The allowed range is " + std::to_string(low) + " to " + std::to_string(high);
}

void IntegerRange(TmtbFieldType type, int64_t& low, int64_t& high) {
    switch (type) {
    case TmtbFieldType::ftSmallint:
        low = -32768;
        high = 32767;
        break;
    case TmtbFieldType::ftWord:
        low = 0;
        high = 65535;
        break;
    case TmtbFieldType::ftLargeint:
        low = std::numeric_limits<int64_t>::min();
        high = std::numeric_limits<int64_t>::max();
        break;
    // Integer, AutoInc and any other type take the 32-bit signed range.
    default:
        low = std::numeric_limits<int32_t>::min();
        high = std::numeric_limits<int32_t>::max();
        break;
    }
}

size_t CutLength(std::string_view text, size_t maxChars) {
    // Text from the first NUL byte on is never counted; with no NUL, find gives npos and substr
    // keeps the whole string.
    return text::Utf8PrefixBytes(text.substr(0, text.find('\0')), maxChars);
}

} // namespace orv::memtable::valuetext
