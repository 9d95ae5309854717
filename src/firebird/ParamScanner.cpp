/*
 * Finds named parameters with one scanner, Scan, which skips quoted literals and reports each
 * ":name" and each "::" with its span. ScanParamNames keeps the parameters; ToPositionalSql
 * rewrites the text around every event, so both agree on which colons are parameters.
 */
#include "firebird/ParamScanner.h"

#include "text/TextEncoding.h"

#include <algorithm>
#include <cctype>

namespace orv::fb {

namespace {

bool IsQuote(char c) {
    return c == '\'' || c == '"' || c == '`';
}

// Tab is not in the classic list of name delimiters, but a name can never contain one, and
// SQL pasted from editors is full of them.
bool EndsName(char c) {
    return c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == ')' || c == ',' || c == ';';
}

struct TScanEvent {
    enum Kind { Param, LiteralColon } kind;
    std::size_t begin, end;
    std::string name;
};

// A literal closes at the quote character that opened it, so an apostrophe inside a double
// quoted identifier does not end it.
template <typename Visit> void Scan(std::string_view sql, Visit&& visit) {
    char literalQuote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        // Only the opening quote closes a literal; a doubled quote as in 'it''s' closes and at
        // once reopens it, so the scan stays inside.
        if (literalQuote) {
            if (c == literalQuote)
                literalQuote = 0;
            continue;
        }
        if (IsQuote(c)) {
            literalQuote = c;
            continue;
        }
        if (c != ':')
            continue;
        // "::" is one event two characters wide; for "a::b" the positional text becomes "a:b" and
        // no parameter is seen.
        if (i + 1 < sql.size() && sql[i + 1] == ':') {
            visit(TScanEvent{TScanEvent::LiteralColon, i, i + 2, {}});
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        std::string name;
        // A quoted name runs to the matching quote, which is dropped: ":"My Name"" gives My Name.
        // Without a closing quote it runs to the end.
        if (j < sql.size() && IsQuote(sql[j])) {
            const char q = sql[j++];
            while (j < sql.size() && sql[j] != q)
                name.push_back(sql[j++]);
            if (j < sql.size())
                ++j; // closing quote
        } else {
            // Quoted parts of an unquoted name keep their quotes, and delimiters inside them do
            // not end it; a colon followed at once by a delimiter yields an empty name.
            char nameQuote = 0;
            for (; j < sql.size(); ++j) {
                const char d = sql[j];
                if (nameQuote) {
                    if (d == nameQuote)
                        nameQuote = 0;
                } else if (IsQuote(d)) {
                    nameQuote = d;
                } else if (EndsName(d)) {
                    break;
                }
                name.push_back(d);
            }
        }
        visit(TScanEvent{TScanEvent::Param, i, j, std::move(name)});
        i = j - 1;
    }
}

// Only ASCII goes through tolower, so the locale cannot change bytes above 0x7F.
char FoldCase(unsigned char c) {
    if (c < 0x80)
        return static_cast<char>(std::tolower(c));
    return static_cast<char>(c);
}

} // namespace

std::vector<TParamOccurrence> ScanParamNames(std::string_view sql) {
    std::vector<TParamOccurrence> out;
    Scan(sql, [&](TScanEvent&& e) {
        if (e.kind == TScanEvent::Param)
            out.push_back({std::move(e.name), e.begin, e.end});
    });
    return out;
}

TPositionalSql ToPositionalSql(std::string_view sql) {
    TPositionalSql out;
    out.text.reserve(sql.size());
    std::size_t copied = 0;
    // copied marks the end of the last event: for "a = :x" the text becomes "a = ?" with
    // paramNames ["x"].
    Scan(sql, [&](TScanEvent&& e) {
        out.text.append(sql.substr(copied, e.begin - copied));
        if (e.kind == TScanEvent::Param) {
            out.text.push_back('?');
            out.paramNames.push_back(std::move(e.name));
        } else {
            out.text.push_back(':');
        }
        copied = e.end;
    });
    out.text.append(sql.substr(copied));
    return out;
}

bool SameParamName(std::string_view a, std::string_view b) {
    // Compare in ISO 8859-1 so that accented capitals fold like the rest.
    const std::string la = text::Utf8ToLatin1(a), lb = text::Utf8ToLatin1(b);
    auto fold = [](unsigned char c) -> unsigned char {
        // In ISO 8859-1 the accented capitals lie from 0xC0 to 0xDE, except the multiplication
        // sign at 0xD7; adding 0x20 gives the small letter.
        if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
            return static_cast<unsigned char>(c + 0x20);
        return static_cast<unsigned char>(FoldCase(c));
    };
    return la.size() == lb.size() &&
           std::equal(la.begin(), la.end(), lb.begin(), [&](char x, char y) {
               return fold(static_cast<unsigned char>(x)) == fold(static_cast<unsigned char>(y));
           });
}

} // namespace orv::fb
