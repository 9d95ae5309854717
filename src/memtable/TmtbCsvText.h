#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text rules of the CSV stream format: quoting, escapes of text values, the six-bit
// encoding of binary values, and cutting the file into lines and lines into values.
namespace orv::memtable::csv {

// The quote character around text, every quote character inside doubled. A zero quote
// character leaves the text as it is.
void AppendQuoted(std::string& out, std::string_view text, char quote);
std::string Quoted(std::string_view text, char quote);

// "%" -> "%%", NUL -> "%0", CR -> "%c", LF -> "%n".
void AppendEscaped(std::string& out, std::string_view text);
bool NeedsEscape(std::string_view text);
// The reverse; "%" followed by another character gives that character, a "%" at the very
// end is dropped.
std::string Unescape(std::string_view text);

// Bytes as a stream of six-bit groups (low bits first), each written as the character
// 32 + group. n bytes give (4n + 2) / 3 characters; m characters give 3m / 4 bytes.
void AppendSixBit(std::string& out, std::string_view bytes);
std::string DecodeSixBit(std::string_view text);

inline bool IsLineEnd(char c) {
    return c == '\r' || c == '\n' || c == '\0';
}

// Lines of a buffer: a line ends at the first CR, LF or NUL, and runs of them between lines
// are skipped, so there are no empty lines.
class TmtbCsvLineReader {
public:
    TmtbCsvLineReader(const char* begin, const char* end) : m_pos(begin), m_end(end) {}
    bool Next(std::string_view& line);
    const char* Position() const { return m_pos; }

private:
    const char* m_pos;
    const char* m_end;
};

// End of the line starting at p (first CR, LF or NUL, or end).
const char* FindLineEnd(const char* p, const char* end);
// Number of lines in [begin, end), counted the way TmtbCsvLineReader cuts them.
size_t CountLines(const char* begin, const char* end);

using TmtbCsvValue = std::optional<std::string>; // nullopt: a null (empty, unquoted) value
std::vector<TmtbCsvValue> SplitValues(std::string_view line, char quote, char delimiter);

// The items of a definition line after "name=": split at commas outside double-quoted
// items, each quoted item unquoted.
std::vector<std::string> SplitDefinitionItems(std::string_view rest);

} // namespace orv::memtable::csv
