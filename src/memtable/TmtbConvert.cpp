/*
 * Converts between caller values and the physical variants columns store, and back to public
 * values and fixed text. Text input goes through PhysicalFromText, which cuts text for text kinds,
 * reads TRUE/FALSE for booleans, treats blank text as null and otherwise parses by field type.
 * PhysicalFromVariant sends strings down that path and maps every other alternative by the field's
 * physical kind, then by exact type for the integer kinds. PublicFromPhysical and TextFromPhysical
 * undo the encoding: days or milliseconds become date-times, and decimal mantissas are divided by
 * 10^scale.
 */
#include "memtable/TmtbConvert.h"

#include "memtable/TmtbErrors.h"
#include "memtable/TmtbValueText.h"

#include <cmath>

namespace orv::memtable::convert {

namespace {

using enum TmtbFieldType;
using enum TmtbPhysicalKind;
namespace vt = valuetext;

[[noreturn]] void NotValid(std::string_view text, TmtbFieldType type) {
    throw EMemTableError(vt::NotValidMessage(text, type));
}

// No overflow check; multiplications by this result are checked in PhysicalFromVariant through
// __builtin_mul_overflow.
int64_t Pow10(int n) {
    int64_t r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// IntegerRange supplies the bounds for the type, and the message names the field and the allowed
// range.
int64_t CheckedInteger(TmtbFieldType type, int64_t value, std::string_view fieldName) {
    int64_t low, high;
    vt::IntegerRange(type, low, high);
    if (value < low || value > high)
        throw EMemTableError(vt::OutOfRangeMessage(value, fieldName, low, high));
    return value;
}

// Scales and rounds half away from zero, so 1.25 at scale 1 becomes 12.5 and then the mantissa 13.
int64_t DecimalFromDouble(TmtbFieldType type, int size, double v) {
    const double scaled = std::round(v * std::pow(10.0, DecimalScaleOf(type, size)));
    // Keeping the magnitude below 9.2e18 keeps the cast below within int64_t; infinities and NaN
    // are refused as well.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18) {
        std::string text;
        vt::AppendFloat(text, v);
        NotValid(text, type);
    }
    return static_cast<int64_t>(scaled);
}

} // namespace

std::string CutText(TmtbFieldType type, int size, std::string_view text) {
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        // A negative size is clamped to 0, which gives empty text.
        return std::string(text.substr(0, vt::CutLength(text, size_t(std::max(size, 0)))));
    case ftGuid:
        // A GUID is cut to 38 characters whatever the field's size.
        return std::string(text.substr(0, vt::CutLength(text, 38)));
    case ftBytes:
    case ftVarBytes:
        return std::string(text.substr(0, size_t(std::max(size, 0))));
    // Other text kinds, such as memos and blobs, are stored whole.
    default:
        return std::string(text);
    }
}

TmtbVariant PhysicalFromText(TmtbFieldType type, int size, std::string_view text,
                             std::string_view fieldName) {
    const TmtbPhysicalKind kind = PhysicalKindOf(type);
    if (kind == pkText)
        return CutText(type, size, text);
    if (kind == pkBool) {
        // Only empty text is null here; a string of spaces is not blank for a boolean and fails
        // below.
        if (text.empty())
            return {};
        // ASCII-only upper-casing, so "true", "True" and "TRUE" all match.
        std::string upper(text);
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = char(c - 32);
        if (upper == "TRUE")
            return true;
        if (upper == "FALSE")
            return false;
        NotValid(text, type);
    }
    // Empty text, or text made only of spaces and tabs, is null for every non-text, non-boolean
    // kind.
    bool blank = true;
    for (const char c : text)
        blank = blank && (c == ' ' || c == '\t');
    if (blank)
        return {};
    switch (type) {
    case ftFloat:
    case ftCurrency: {
        double d;
        if (!vt::ParseFloat(text, d))
            NotValid(text, type);
        return d;
    }
    case ftBCD:
    case ftFMTBcd: {
        int64_t m;
        if (!vt::ParseDecimal(text, DecimalScaleOf(type, size), m))
            NotValid(text, type);
        return m;
    }
    case ftDate: {
        int32_t days;
        if (!vt::ParseDate(text, days))
            NotValid(text, type);
        // Dates are parsed into int32_t but returned as int64_t, the form every integer kind takes
        // in a variant.
        return int64_t(days);
    }
    case ftTime: {
        int32_t ms;
        if (!vt::ParseTime(text, ms))
            NotValid(text, type);
        return int64_t(ms);
    }
    case ftDateTime:
    case ftTimeStamp: {
        int64_t ms;
        if (!vt::ParseDateTime(text, ms))
            NotValid(text, type);
        return ms;
    }
    default: {
        int64_t v;
        if (!vt::ParseInt(text, v))
            NotValid(text, type);
        // The default covers the plain integer types; the parsed value must also fall within the
        // type's range.
        return CheckedInteger(type, v, fieldName);
    }
    }
}

TmtbVariant PhysicalFromVariant(TmtbFieldType type, int size, const TmtbVariant& value,
                                std::string_view fieldName) {
    if (IsNullVariant(value))
        return {};
    if (const auto* s = std::get_if<std::string>(&value))
        return PhysicalFromText(type, size, *s, fieldName);
    const TmtbPhysicalKind kind = PhysicalKindOf(type);
    // Text fields take booleans as True/False and numbers and date-times in the same text form
    // TextFromPhysical writes.
    if (kind == pkText) {
        // Non-text values reach text fields in their fixed text form.
        if (const auto* b = std::get_if<bool>(&value))
            return CutText(type, size, *b ? "True" : "False");
        std::string text;
        if (const auto* i = std::get_if<int64_t>(&value))
            vt::AppendInt(text, *i);
        else if (const auto* d = std::get_if<double>(&value))
            vt::AppendFloat(text, *d);
        else if (const auto* t = std::get_if<TmtbDateTime>(&value))
            vt::AppendDateTime(text, t->ms);
        return CutText(type, size, text);
    }
    // Any non-zero number is true; a date-time reaches NotValid with empty text.
    if (kind == pkBool) {
        if (const auto* b = std::get_if<bool>(&value))
            return *b;
        if (const auto* i = std::get_if<int64_t>(&value))
            return *i != 0;
        if (const auto* d = std::get_if<double>(&value))
            return *d != 0;
        NotValid("", type);
    }
    if (kind == pkDouble) {
        if (const auto* d = std::get_if<double>(&value))
            return *d;
        if (const auto* i = std::get_if<int64_t>(&value))
            return double(*i);
        if (const auto* b = std::get_if<bool>(&value))
            return *b ? 1.0 : 0.0;
        // Date-times become fractional days: 129600000 ms divided by the milliseconds in a day
        // gives 1.5.
        return double(std::get<TmtbDateTime>(value).ms) / double(kMsPerDay);
    }
    // Integer kinds.
    const auto* i = std::get_if<int64_t>(&value);
    const auto* d = std::get_if<double>(&value);
    const auto* t = std::get_if<TmtbDateTime>(&value);
    const auto* b = std::get_if<bool>(&value);
    switch (type) {
    case ftBCD:
    case ftFMTBcd:
        if (d)
            return DecimalFromDouble(type, size, *d);
        if (i) {
            int64_t m;
            // Integers become mantissas by multiplying by 10^scale; 7 at scale 2 gives 700, and an
            // overflowing product is refused.
            if (__builtin_mul_overflow(*i, Pow10(DecimalScaleOf(type, size)), &m))
                NotValid(std::to_string(*i), type);
            return m;
        }
        return int64_t(b ? (*b ? 1 : 0) : 0) * Pow10(DecimalScaleOf(type, size));
    // The date-time branch divides with flooring, so -1 ms gives -((1 + kMsPerDay - 1) /
    // kMsPerDay) = -1, the day before day 0, not day 0.
    case ftDate: {
        // Dates take the day of a date-time, a day count, or a fractional day count.
        int64_t days =
            t ? (t->ms >= 0 ? t->ms / kMsPerDay : -((-t->ms + kMsPerDay - 1) / kMsPerDay))
              : (d ? int64_t(std::floor(*d)) : (i ? *i : 0));
        // The day is narrowed to int32_t before IsValidDay sees it.
        if (!vt::IsValidDay(static_cast<int32_t>(days)))
            NotValid(std::to_string(days), type);
        return days;
    }
    case ftTime: {
        // Doubles are fractions of a day (0.5 gives 43200000 ms); integers are taken as
        // milliseconds.
        int64_t ms = t ? t->ms : (d ? int64_t(std::llround(*d * kMsPerDay)) : (i ? *i : 0));
        // Keeps only the time of day, wrapping negatives forward: -1000 ms becomes 86399000 ms.
        ms %= kMsPerDay;
        if (ms < 0)
            ms += kMsPerDay;
        return ms;
    }
    case ftDateTime:
    case ftTimeStamp:
        // Doubles count days and are rounded to whole milliseconds; integers count whole days.
        return t ? t->ms : (d ? int64_t(std::llround(*d * kMsPerDay)) : (i ? *i * kMsPerDay : 0));
    default:
        // Doubles round to the nearest integer and date-times give whole days truncated toward
        // zero, both range-checked; booleans give 0 or 1 unchecked.
        if (d)
            return CheckedInteger(type, std::llround(*d), fieldName);
        if (b)
            return int64_t(*b ? 1 : 0);
        if (t)
            return CheckedInteger(type, t->ms / kMsPerDay, fieldName);
        return CheckedInteger(type, *i, fieldName);
    }
}

TmtbVariant PublicFromPhysical(TmtbFieldType type, int size, const TmtbVariant& physical) {
    if (IsNullVariant(physical))
        return {};
    switch (type) {
    case ftDate:
        // A stored day count becomes a date-time at that day's midnight.
        return TmtbDateTime{std::get<int64_t>(physical) * kMsPerDay};
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return TmtbDateTime{std::get<int64_t>(physical)};
    case ftBCD:
    case ftFMTBcd:
        // The mantissa 12345 at scale 2 comes back as 123.45.
        return double(std::get<int64_t>(physical)) / double(Pow10(DecimalScaleOf(type, size)));
    default:
        // Text, booleans, doubles and plain integers are already in their public form.
        return physical;
    }
}

std::string TextFromPhysical(TmtbFieldType type, int size, const TmtbVariant& physical) {
    std::string out;
    if (IsNullVariant(physical))
        return out;
    switch (PhysicalKindOf(type)) {
    case pkText:
        return std::get<std::string>(physical);
    case pkBool:
        return std::get<bool>(physical) ? "True" : "False";
    case pkDouble:
        vt::AppendFloat(out, std::get<double>(physical));
        return out;
    default:
        break;
    }
    // What remains is an integer kind, always held as int64_t whatever its column width.
    const int64_t v = std::get<int64_t>(physical);
    switch (type) {
    case ftBCD:
    case ftFMTBcd:
        vt::AppendDecimal(out, v, DecimalScaleOf(type, size));
        break;
    case ftDate:
        vt::AppendDate(out, static_cast<int32_t>(v));
        break;
    case ftTime:
        vt::AppendTime(out, static_cast<int32_t>(v));
        break;
    case ftDateTime:
    case ftTimeStamp:
        vt::AppendDateTime(out, v);
        break;
    default:
        vt::AppendInt(out, v);
        break;
    }
    return out;
}

} // namespace orv::memtable::convert
