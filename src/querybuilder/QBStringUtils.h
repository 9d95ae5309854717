#pragma once

#include <string>
#include <string_view>
#include <vector>

// String helpers shared by the whole query builder: quoting, unquoting, splitting dotted
// names, and storing multi-line text on one line. Everything works on 8-bit characters;
// only ASCII letters change case.
namespace orv::qb {

inline char AsciiUpper(char ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}
inline char AsciiLower(char ch) {
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// Equality ignoring ASCII letter case.
inline bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    return true;
}
// Three-way comparison ignoring ASCII letter case.
int CompareText(std::string_view a, std::string_view b);
bool StartsWithText(std::string_view s, std::string_view prefix);
std::string Trim(std::string_view s);

// Wraps s in open/close. When both are the same character, each occurrence inside s is
// doubled; otherwise s is copied as it stands.
std::string QuoteWith(std::string_view s, char open, char close);
std::string QuoteIfNotQuoted(std::string_view s, char open, char close);
// Reverses QuoteWith; text that does not start with open comes back unchanged.
std::string Unquote(std::string_view s, char open, char close);

// The part of a dotted name before its last dot outside quotes ("" when there is none),
// and the part after it.
std::string ExtractQualifier(std::string_view s, char open, char close);
std::string ExtractName(std::string_view s, char open, char close);

// 1-based position of sub in s, 0 when absent.
int PosCase(std::string_view sub, std::string_view s, bool caseSensitive);
bool HasOperatorChar(std::string_view s);
void UpperCaseList(std::vector<std::string>& list);

// One-line form of text with control characters: quoted printable runs, control characters
// as sep + decimal code between them, the whole wrapped in q once more ('a'#13#10'b' style).
std::string EncodePascalString(std::string_view s, char q, char sep);
std::string DecodePascalString(std::string_view s, char q, char sep);

struct TQBPoint {
    int X = 0;
    int Y = 0;
};

// Index of the first segment of the polyline within tolerance of point, or -1.
int HitTestPolyline(const std::vector<TQBPoint>& points, TQBPoint point, int tolerance);

} // namespace orv::qb
