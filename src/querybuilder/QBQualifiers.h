#pragma once

#include <string>
#include <string_view>

// Finding and renaming the table qualifiers of dotted names in expression text ("T.X",
// "\"my t\".X"), whole qualifiers only: removing or renaming table O leaves CO.NAME alone,
// and nothing inside string literals counts.
namespace orv::qb {

class TQBSelectParser;

// How names are read from text.
struct TQBNameRules {
    char IdentQuote = '"';     // quote of names; 0 when names cannot be quoted
    char IdentClose = '"';     // its closing character
    char StringQuote = '\'';   // quote of string literals
    char OtherStringQuote = 0; // a second string quote (the double quote in dialect 1), or 0
    bool CaseSensitive = false;
    bool UpperUnquoted = false; // unquoted names are read in capitals, as the server reads them
};

TQBNameRules NameRulesOf(const TQBSelectParser& parser);

// Whether a name written in text (quoted tells whether it was in quotes) is the name value.
bool SameWrittenName(std::string_view written, bool quoted, std::string_view value,
                     const TQBNameRules& rules);

// Whether some dotted name in text has reference (a table's alias or name, unquoted) as its
// whole qualifier.
bool MentionsQualifier(std::string_view text, std::string_view reference,
                       const TQBNameRules& rules);

// text with every whole qualifier reference replaced by replacement, written as given.
std::string ReplaceQualifier(std::string_view text, std::string_view reference,
                             std::string_view replacement, const TQBNameRules& rules);

} // namespace orv::qb
