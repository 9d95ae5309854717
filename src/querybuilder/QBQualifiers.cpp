/*
 * Scans expression text for dotted names and compares their qualifiers with a reference such as a
 * table alias. ForEachQualifier walks the text once, skipping string literals, numbers and
 * parameters, and splits each dotted name into parts. It then reports the span and parts of each
 * qualifier. MentionsQualifier and ReplaceQualifier judge each report with SameQualifier, which
 * matches the parts against the dot-separated reference through SameWrittenName. NameRulesOf takes
 * the quoting and case rules from a parser's scanner.
 */
#include "querybuilder/QBQualifiers.h"

#include "querybuilder/QBStringUtils.h"
#include "querybuilder/TQBSelectParser.h"

#include <vector>

namespace orv::qb {

namespace {

bool IsWordStart(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes from 0x80 up count as letters, so names in multi-byte encodings are read as words.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool IsWordChar(char ch) {
    // Digits and '$' may continue a name but not start one, which keeps numbers out of names.
    return IsWordStart(ch) || (ch >= '0' && ch <= '9') || ch == '$';
}

struct TNamePart {
    std::string Value; // the name, quotes removed
    bool Quoted = false;
};

// Index just past the quoted run that starts at begin; doubled closing quotes stay inside.
size_t SkipQuoted(std::string_view text, size_t begin, char close, std::string* value) {
    // Starts just after the opening quote at begin. Example: with close '"', the run "a""b" gives
    // the value a"b and returns the index after its last quote.
    size_t i = begin + 1;
    while (i < text.size()) {
        if (text[i] == close) {
            if (i + 1 < text.size() && text[i + 1] == close) {
                if (value)
                    *value += close;
                i += 2;
                continue;
            }
            return i + 1;
        }
        if (value)
            *value += text[i];
        ++i;
    }
    // Without a closing quote, the run ends at the end of text.
    return i;
}

// Calls found(qualifierBegin, qualifierEnd, parts) for every dotted name of text, with the
// parts of its qualifier (all parts but the last).
template <class TFound>
void ForEachQualifier(std::string_view text, const TQBNameRules& rules, TFound found) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const char ch = text[i];
        // String literals are skipped whole, so a dot inside them is never read as a qualifier.
        if (ch == rules.StringQuote || (rules.OtherStringQuote && ch == rules.OtherStringQuote)) {
            i = SkipQuoted(text, i, ch, nullptr);
            continue;
        }
        if (ch >= '0' && ch <= '9') {
            // A number, with its decimal point and exponent.
            while (i < n && (IsWordChar(text[i]) || text[i] == '.'))
                ++i;
            continue;
        }
        if (ch == ':') {
            // A parameter name is no qualifier.
            ++i;
            while (i < n && IsWordChar(text[i]))
                ++i;
            continue;
        }
        const bool quoted = rules.IdentQuote && ch == rules.IdentQuote;
        if (!quoted && !IsWordStart(ch)) {
            ++i;
            continue;
        }
        const size_t begin = i;
        std::vector<TNamePart> parts;
        std::vector<size_t> partEnds;
        for (;;) {
            TNamePart part;
            // A quoted part may hold dots and spaces; SkipQuoted keeps them in Value without the
            // quotes.
            if (rules.IdentQuote && text[i] == rules.IdentQuote) {
                part.Quoted = true;
                i = SkipQuoted(text, i, rules.IdentClose, &part.Value);
            } else {
                const size_t start = i;
                while (i < n && IsWordChar(text[i]))
                    ++i;
                part.Value = std::string(text.substr(start, i - start));
            }
            parts.push_back(std::move(part));
            partEnds.push_back(i);
            // A dot continues the name only when another name part follows it, so "T." followed by
            // a space or a digit ends the name at T.
            if (i + 1 < n && text[i] == '.' &&
                ((rules.IdentQuote && text[i + 1] == rules.IdentQuote) ||
                 IsWordStart(text[i + 1]))) {
                ++i;
                continue;
            }
            // For T.* a '*' part is added, so T is reported as the qualifier of the star; that
            // part is popped again below, like any last part.
            if (i + 1 < n && text[i] == '.' && text[i + 1] == '*') {
                parts.push_back({"*", false});
                partEnds.push_back(i + 2);
                i += 2;
            }
            break;
        }
        // A single part has no qualifier. Example: A.B.C gives parts A, B and C; C is dropped, and
        // the reported span runs from begin to the end of B, leaving the dot outside it.
        if (parts.size() >= 2) {
            parts.pop_back();
            found(begin, partEnds[parts.size() - 1], parts);
        }
    }
}

bool SameQualifier(const std::vector<TNamePart>& parts, std::string_view reference,
                   const TQBNameRules& rules) {
    // The last part takes the whole rest of the reference. Example: the reference S.T never
    // matches the single part S, and the parts S, T, U fail because the reference holds only one
    // dot.
    size_t start = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        const bool last = k + 1 == parts.size();
        const size_t dot = last ? std::string_view::npos : reference.find('.', start);
        if (!last && dot == std::string_view::npos)
            return false;
        const std::string_view expected =
            last ? reference.substr(start) : reference.substr(start, dot - start);
        if (!SameWrittenName(parts[k].Value, parts[k].Quoted, expected, rules))
            return false;
        start = dot + 1;
    }
    return true;
}

} // namespace

TQBNameRules NameRulesOf(const TQBSelectParser& parser) {
    const TQBSQLScanner& scanner = parser.Scanner();
    TQBNameRules rules;
    const char q = scanner.IdentQuoteChar();
    // When the scanner does not take its quote character as a name quote, IdentQuote is 0 and
    // ForEachQualifier reads no quoted names.
    rules.IdentQuote = scanner.IsIdentQuote(q) ? q : 0;
    rules.IdentClose = scanner.ClosingQuote(q);
    rules.StringQuote = scanner.StringQuoteChar();
    // A quote character that is not a name quote marks strings, so text inside it is skipped as
    // well.
    rules.OtherStringQuote =
        (q != rules.StringQuote && scanner.IsQuote(q) && !rules.IdentQuote) ? q : 0;
    rules.CaseSensitive = parser.CaseSensitive();
    // A flavour that reads unquoted names in capitals says so by how it strips quotes.
    rules.UpperUnquoted = scanner.StripIdentQuotes("a") == "A";
    return rules;
}

bool SameWrittenName(std::string_view written, bool quoted, std::string_view value,
                     const TQBNameRules& rules) {
    // Without case sensitivity, whether the name was quoted does not matter.
    if (!rules.CaseSensitive)
        return SameText(written, value);
    // An unquoted name is read in capitals, so a written 'a' matches the value "A" but not "a";
    // quoted names compare exactly.
    if (!quoted && rules.UpperUnquoted)
        return UpperCase(written) == value;
    return written == value;
}

bool MentionsQualifier(std::string_view text, std::string_view reference,
                       const TQBNameRules& rules) {
    // An empty reference matches nothing.
    if (reference.empty())
        return false;
    bool mentioned = false;
    // Every qualifier is checked; one match is enough.
    ForEachQualifier(text, rules, [&](size_t, size_t, const std::vector<TNamePart>& parts) {
        mentioned = mentioned || SameQualifier(parts, reference, rules);
    });
    return mentioned;
}

std::string ReplaceQualifier(std::string_view text, std::string_view reference,
                             std::string_view replacement, const TQBNameRules& rules) {
    if (reference.empty())
        return std::string(text);
    std::string result;
    size_t copied = 0;
    ForEachQualifier(text, rules,
                     [&](size_t begin, size_t end, const std::vector<TNamePart>& parts) {
                         if (!SameQualifier(parts, reference, rules))
                             return;
                         // Copies the text since the previous match, then puts the replacement in
                         // place of the qualifier span. Example: replacing O with P in "O.X +
                         // CO.NAME" gives "P.X + CO.NAME".
                         result.append(text.substr(copied, begin - copied));
                         result.append(replacement);
                         copied = end;
                     });
    // A matched span always ends past its start, so copied stays 0 only when nothing matched, and
    // text comes back as it was.
    if (copied == 0)
        return std::string(text);
    result.append(text.substr(copied));
    return result;
}

} // namespace orv::qb
