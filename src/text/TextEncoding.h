#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text inside the program is UTF-8. ISO 8859-1 comes in from the Firebird connections and
// from files of older programs; these are the one implementation of the conversions and of
// the UTF-8 rules that the rest of the program relies on.
namespace orv::text {

// Whether text is well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text);

std::string Latin1ToUtf8(std::string_view latin1);
// Appends without allocating once out has grown large enough: for the row-fetching loops.
void AppendLatin1AsUtf8(std::string& out, std::string_view latin1);
// Characters outside ISO 8859-1 become '?', and malformed UTF-8 bytes are taken as ISO 8859-1.
std::string Utf8ToLatin1(std::string_view utf8);

// Code points are counted by their lead bytes: for malformed text every byte that is not a
// continuation byte counts as one.
std::size_t CodePointCount(std::string_view text);
// Byte length of the first maxCodePoints code points of text (all of it when it has fewer).
std::size_t Utf8PrefixBytes(std::string_view text, std::size_t maxCodePoints);

} // namespace orv::text
