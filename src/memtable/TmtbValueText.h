#pragma once

#include "memtable/TmtbTypes.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Text forms of stored values, fixed and locale-free: the forms cube files use ("." decimal
// point, dd/mm/yyyy dates, 24-hour hh:nn:ss times). Parsers return false for a text that
// does not convert; they accept what the writers produce plus the usual variants (one-digit
// day, month and hour, 12-hour times with AM/PM, surrounding blanks).
namespace orv::memtable::valuetext {

// The day count of every date in the program (cube files, the pivot's date groups): day 0 is
// 30 Dec 1899, proleptic Gregorian calendar. DaysFromCivil takes years 1 to 9999;
// CivilFromDays takes any day number.
int32_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(int32_t days, int& year, int& month, int& day);
bool IsValidDay(int32_t days);

// The writers put the text at out and return the end; none writes more than kMaxValueText
// characters (decimal scales go up to 18).
inline constexpr size_t kMaxValueText = 64;
char* WriteInt(char* out, int64_t value);
char* WriteFloat(char* out, double value);
char* WriteDecimal(char* out, int64_t mantissa, int scale);
char* WriteDate(char* out, int32_t days);
char* WriteTime(char* out, int32_t msOfDay);
char* WriteDateTime(char* out, int64_t ms);
// Copies text as it is (its length is the caller's to allow for).
inline char* WriteText(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

void AppendInt(std::string& out, int64_t value);
// Up to 15 significant digits, trailing zeros dropped; scientific ("1.5E-7", "1E20") below
// 0.00001 in magnitude or from 1E15 on.
void AppendFloat(std::string& out, double value);
// mantissa / 10^scale in plain notation, trailing zeros and a trailing point dropped.
void AppendDecimal(std::string& out, int64_t mantissa, int scale);
void AppendDate(std::string& out, int32_t days);
void AppendTime(std::string& out, int32_t msOfDay);
// The time (and its space) is left out when hours, minutes and seconds are all zero.
void AppendDateTime(std::string& out, int64_t ms);

bool ParseInt(std::string_view text, int64_t& value);
bool ParseFloat(std::string_view text, double& value);
bool ParseDecimal(std::string_view text, int scale, int64_t& mantissa);
bool ParseDate(std::string_view text, int32_t& days);
bool ParseTime(std::string_view text, int32_t& msOfDay);
bool ParseDateTime(std::string_view text, int64_t& ms);

// Conversion error text for a value of the type ("'x' is not a valid integer value").
std::string NotValidMessage(std::string_view text, TmtbFieldType type);
std::string OutOfRangeMessage(int64_t value, std::string_view fieldName, int64_t low, int64_t high);
// Range of the integer types (SmallInt, Word, Integer, AutoInc, LargeInt).
void IntegerRange(TmtbFieldType type, int64_t& low, int64_t& high);

// Byte length of text cut at its first NUL and to at most maxChars code points.
size_t CutLength(std::string_view text, size_t maxChars);

} // namespace orv::memtable::valuetext
