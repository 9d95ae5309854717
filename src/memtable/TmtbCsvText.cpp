/*
 * Helpers for the text form of a delimited file: quoting with doubled quotes, percent escapes for
 * '%', NUL, CR and LF, a six-bit text form of binary values, and line and value splitting.
 * TmtbCsvLineReader and FindLineEnd cut a buffer into non-empty lines. CountLines counts lines the
 * same way, so its count matches what a reader yields. SplitValues and SplitDefinitionItems break
 * one line into values or definition items.
 */
#include "memtable/TmtbCsvText.h"

#include <cstdint>
#include <cstring>

namespace orv::memtable::csv {

void AppendQuoted(std::string& out, std::string_view text, char quote) {
    // A quote of '\0' means values are written bare.
    if (quote == '\0') {
        out.append(text);
        return;
    }
    out += quote;
    size_t start = 0;
    // Each quote in the text is written twice, so a"b becomes "a""b".
    for (size_t q = text.find(quote); q != std::string_view::npos; q = text.find(quote, q + 1)) {
        out.append(text.substr(start, q + 1 - start));
        out += quote;
        start = q + 1;
    }
    out.append(text.substr(start));
    out += quote;
}

std::string Quoted(std::string_view text, char quote) {
    std::string out;
    AppendQuoted(out, text, quote);
    return out;
}

// True for exactly the characters that AppendEscaped() rewrites.
bool NeedsEscape(std::string_view text) {
    for (const char c : text)
        if (c == '%' || c == '\0' || c == '\r' || c == '\n')
            return true;
    return false;
}

void AppendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '%':
            out += "%%";
            break;
        case '\0':
            out += "%0";
            break;
        case '\r':
            out += "%c";
            break;
        case '\n':
            out += "%n";
            break;
        default:
            out += c;
        }
    }
}

std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A lone '%' at the end is dropped.
        if (++i == text.size())
            break;
        switch (text[i]) {
        case '0':
            out += '\0';
            break;
        case 'c':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        // Any other character after '%' is kept as it is, so "%%" gives back one '%'.
        default:
            out += text[i];
        }
    }
    return out;
}

void AppendSixBit(std::string& out, std::string_view bytes) {
    uint32_t bits = 0;
    int count = 0;
    for (const char b : bytes) {
        // Bytes are packed low bit first and written six bits at a time as characters 32 to 95; a
        // final partial group is padded with zero bits. Three bytes give four characters, and one
        // byte gives two.
        bits |= uint32_t(static_cast<unsigned char>(b)) << count;
        count += 8;
        while (count >= 6) {
            out += char(32 + (bits & 63));
            bits >>= 6;
            count -= 6;
        }
    }
    if (count > 0)
        out += char(32 + (bits & 63));
}

std::string DecodeSixBit(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3 / 4);
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        // Each character gives back six bits, and a byte is written once eight are held. Leftover
        // bits under eight are dropped, so the two characters made from one byte decode back to
        // that one byte.
        bits |= (uint32_t(static_cast<unsigned char>(c) - 32) & 63) << count;
        count += 6;
        if (count >= 8) {
            out += char(bits & 255);
            bits >>= 8;
            count -= 8;
        }
    }
    return out;
}

const char* FindLineEnd(const char* p, const char* end) {
    // Eight bytes at a time while none of them can be a line end (all line ends are < 14).
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    while (end - p >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        // The word test flags any word with a byte below 14. It only ends the fast loop; the byte
        // loop below finds the exact line end.
        if (((w - kOnes * 14) & ~w & kHigh) != 0)
            break;
        p += 8;
    }
    while (p < end && !IsLineEnd(*p))
        ++p;
    return p;
}

bool TmtbCsvLineReader::Next(std::string_view& line) {
    // Line-end characters are skipped first, so blank lines and two-character line ends never give
    // an empty line, and a buffer holding only line ends gives none.
    while (m_pos < m_end && IsLineEnd(*m_pos))
        ++m_pos;
    if (m_pos == m_end)
        return false;
    const char* lineEnd = FindLineEnd(m_pos, m_end);
    line = std::string_view(m_pos, size_t(lineEnd - m_pos));
    m_pos = lineEnd;
    return true;
}

size_t CountLines(const char* begin, const char* end) {
    // Uses the same reader, so the count matches the lines a TmtbCsvLineReader yields.
    TmtbCsvLineReader reader(begin, end);
    std::string_view line;
    size_t lines = 0;
    while (reader.Next(line))
        ++lines;
    return lines;
}

std::vector<TmtbCsvValue> SplitValues(std::string_view line, char quote, char delimiter) {
    std::vector<TmtbCsvValue> values;
    size_t pos = 0;
    const size_t n = line.size();
    while (pos < n) {
        const char c = line[pos];
        // A quoted value follows the same rules as the record parser's quoted path, including the
        // unclosed case.
        if (quote != '\0' && c == quote) {
            std::string text;
            size_t segment = ++pos;
            for (;;) {
                const size_t q = line.find(quote, pos);
                if (q == std::string_view::npos) {
                    pos = n; // unclosed: only the text up to the last doubled quote counts
                    break;
                }
                if (q + 1 < n && line[q + 1] == quote) {
                    text.append(line.substr(segment, q + 1 - segment));
                    pos = segment = q + 2;
                    continue;
                }
                text.append(line.substr(segment, q - segment));
                pos = q + 1;
                if (pos < n)
                    ++pos; // the separator after the closing quote
                break;
            }
            values.emplace_back(std::move(text));
        } else if (c == delimiter) {
            // An empty value between delimiters is null, while a quoted empty value is an empty
            // string; a,,b gives a, null, b.
            values.emplace_back(std::nullopt);
            ++pos;
        } else {
            const size_t d = line.find(delimiter, pos);
            const size_t stop = d == std::string_view::npos ? n : d;
            values.emplace_back(std::string(line.substr(pos, stop - pos)));
            // A delimiter at the line's end adds no trailing value.
            pos = d == std::string_view::npos ? n : d + 1;
        }
    }
    return values;
}

std::vector<std::string> SplitDefinitionItems(std::string_view rest) {
    std::vector<std::string> items;
    std::string current;
    bool quoted = false;
    for (const char c : rest) {
        // Each quote flips the state, so a doubled quote inside a quoted item flips it twice and
        // commas stay protected.
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted) {
            items.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    items.push_back(std::move(current));
    for (auto& item : items) {
        // Items wrapped in quotes are unwrapped and their doubled quotes collapsed, so "b,""c"""
        // becomes b,"c".
        if (item.size() >= 2 && item.front() == '"' && item.back() == '"') {
            std::string plain;
            for (size_t i = 1; i + 1 < item.size(); ++i) {
                plain += item[i];
                if (item[i] == '"' && i + 2 < item.size() && item[i + 1] == '"')
                    ++i;
            }
            item = std::move(plain);
        }
    }
    return items;
}

} // namespace orv::memtable::csv
