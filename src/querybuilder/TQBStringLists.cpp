/*
 * Keeps the GROUP BY and ORDER BY entry lists of a select parser and writes them as clauses.
 * TQBStringList holds the entry texts and calls Changed() after each edit that alters them, and
 * its parent notifier is looked up through the parser. TQBGroupByItems recomputes its entries from
 * the parser's output fields each time GetSQL runs, but only when aggregates and plain fields are
 * mixed. TQBOrderByItems keeps a direction per entry in a parallel vector that may be shorter than
 * the items, and a missing direction reads as ascending. Both clauses are laid out by ClauseText
 * with one entry per CRLF-separated line.
 */
#include "querybuilder/TQBStringLists.h"

#include "querybuilder/QBStringUtils.h"
#include "querybuilder/TQBSelectParser.h"

#include <cctype>

namespace orv::qb {

namespace {

// Keyword casing comes from the parser; without one the keyword is written exactly as given.
std::string Keyword(const TQBSelectParser* parser, std::string_view text) {
    return parser ? parser->FormatKeyword(text) : std::string(text);
}

std::string ClauseText(const TQBSelectParser* parser, std::string_view head,
                       const std::vector<std::string>& entries) {
    // No entries yields an empty string, so callers can append the clause unconditionally; entries
    // {"a", "b DESC"} under head "ORDER" give "ORDER BY\r\n  a,\r\n  b DESC\r\n" when keywords
    // keep their case.
    if (entries.empty())
        return {};
    std::string text = Keyword(parser, head) + " " + Keyword(parser, "BY") + "\r\n  ";
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            text += ",\r\n  ";
        text += entries[i];
    }
    return text + "\r\n";
}

bool IsAllDigits(std::string_view s) {
    // An empty text is not a number, so an empty name is never taken for a column position.
    if (s.empty())
        return false;
    for (char ch : s)
        if (ch < '0' || ch > '9')
            return false;
    return true;
}

// Whether text calls one of the aggregates: its name followed by "(".
bool CallsAggregate(const TQBSelectParser& parser, std::string_view text) {
    // Walks the text word by word. For "SUM (x)" the word "SUM" is followed by spaces and then
    // "(", so IsAggregate("SUM") decides. Only plain spaces may separate a name from its
    // parenthesis.
    size_t i = 0;
    while (i < text.size()) {
        const auto isWordChar = [](char ch) {
            return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '$';
        };
        if (!isWordChar(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && isWordChar(text[end]))
            ++end;
        size_t after = end;
        while (after < text.size() && text[after] == ' ')
            ++after;
        if (after < text.size() && text[after] == '(' &&
            parser.IsAggregate(text.substr(i, end - i)))
            return true;
        // Jumps past the whole word so that its inner letters are never tried as words of their
        // own.
        i = end;
    }
    return false;
}

// What groups by a plain output field: its qualified name, or a computed column's
// expression; nothing for literals, parameters and "*".
std::string GroupingEntry(const TQBSelectParser& parser, const TQBFieldDef& field) {
    const TQBSQLScanner& scanner = parser.Scanner();
    switch (field.Kind()) {
    // A plain column is qualified by its table's alias when it has one. Alias "o" and text "Id"
    // give QuoteName("o") + "." + QuoteName("Id"). "*" and bare aggregate names give nothing.
    case qekField: {
        if (field.Text() == "*" || parser.IsAggregate(field.Text()))
            return {};
        const TQBTableDef* table = field.OwningTable();
        const std::string alias = table ? table->Alias() : std::string();
        return alias.empty() ? scanner.QuoteName(field.Text())
                             : scanner.QuoteName(alias) + "." + scanner.QuoteName(field.Text());
    }
    case qekFunction:
    case qekExpression:
        // A computed column must be grouped by its expression for the statement to run.
        return field.TQBFunctionDef::GetSQL();
    default:
        return {};
    }
}

// Drops empty entries and any entry already present ignoring letter case, and keeps the first-seen
// order.
void AddEntry(std::vector<std::string>& entries, std::string entry) {
    if (entry.empty())
        return;
    for (const std::string& existing : entries)
        if (SameText(existing, entry))
            return;
    entries.push_back(std::move(entry));
}

} // namespace

TQBNotifier* TQBStringList::ParentNotifier() const {
    return FParser ? FParser->ModelParentOf(this) : nullptr;
}

int TQBStringList::IndexOfText(std::string_view text) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (SameText(FItems[i], text))
            return static_cast<int>(i);
    return -1;
}

int TQBStringList::IndexOfName(std::string_view text) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FParser ? FParser->SameName(FItems[i], text) : SameText(FItems[i], text))
            return static_cast<int>(i);
    return -1;
}

void TQBStringList::Add(std::string text) {
    FItems.push_back(std::move(text));
    Changed();
}

void TQBStringList::Set(int index, std::string text) {
    FItems[index] = std::move(text);
    Changed();
}

void TQBStringList::Delete(int index) {
    FItems.erase(FItems.begin() + index);
    Changed();
}

void TQBStringList::Clear() {
    if (FItems.empty())
        return;
    FItems.clear();
    Changed();
}

// Procedure arguments are skipped. A field counts as an aggregate when it is a function with an
// aggregate name, or an expression or other text that calls one. If there is no aggregate or no
// plain field, the list is left as it is, including any hand-entered entries.
void TQBGroupByItems::RebuildFromFields() {
    const TQBSelectParser* parser = Parser();
    if (!parser)
        return;
    std::vector<const TQBFieldDef*> plain;
    bool anyAggregate = false;
    for (const TQBFieldDef* field : parser->Tables().FieldsInOrder()) {
        if (field->IsProcedureArgument())
            continue;
        const bool aggregate =
            (field->Kind() == qekFunction && parser->IsAggregate(field->Text())) ||
            ((field->Kind() == qekExpression || field->Kind() == qekOther) &&
             CallsAggregate(*parser, field->Text()));
        if (aggregate)
            anyAggregate = true;
        else
            plain.push_back(field);
    }
    if (!anyAggregate || plain.empty())
        return;
    std::vector<std::string> entries;
    for (const TQBFieldDef* field : plain)
        AddEntry(entries, GroupingEntry(*parser, *field));
    // Leaving an unchanged list alone keeps Changed() from firing on every GetSQL call.
    if (entries == FItems)
        return;
    FItems = std::move(entries);
    Changed();
}

void TQBGroupByItems::AddField(const TQBFieldDef& field) {
    const TQBSelectParser* parser = Parser();
    if (!parser)
        return;
    std::vector<std::string> entries = FItems;
    AddEntry(entries, GroupingEntry(*parser, field));
    if (entries == FItems)
        return;
    FItems = std::move(entries);
    Changed();
}

std::string TQBGroupByItems::GetSQL() {
    // Because the list is rebuilt first, reading the SQL can replace FItems and notify listeners,
    // which is why this method is not const.
    RebuildFromFields();
    return ClauseText(Parser(), "GROUP", FItems);
}

void TQBGroupByItems::Assign(const TQBGroupByItems& source) {
    FItems = source.FItems;
    Changed();
}

void TQBOrderByItems::Add(std::string text, TQBSortDirection direction) {
    FItems.push_back(std::move(text));
    FDirections.push_back(direction);
    Changed();
}

void TQBOrderByItems::Delete(int index) {
    FItems.erase(FItems.begin() + index);
    // The direction vector can be shorter than the items, so it is only trimmed when it reaches
    // this index.
    if (index < static_cast<int>(FDirections.size()))
        FDirections.erase(FDirections.begin() + index);
    Changed();
}

void TQBOrderByItems::Clear() {
    if (FItems.empty() && FDirections.empty())
        return;
    FItems.clear();
    FDirections.clear();
    Changed();
}

TQBSortDirection TQBOrderByItems::Direction(int index) const {
    if (index < 0 || index >= static_cast<int>(FDirections.size()))
        return qsdAscending;
    return FDirections[index];
}

void TQBOrderByItems::SetDirection(int index, TQBSortDirection direction) {
    if (index < 0 || index >= Count())
        return;
    // Pads the missing directions with ascending so the index being written exists.
    if (FDirections.size() < FItems.size())
        FDirections.resize(FItems.size(), qsdAscending);
    FDirections[index] = direction;
    Changed();
}

// A qualifier that names a known table alias is kept, so "o.Total" gives the quoted "o" plus the
// quoted name part. Otherwise the qualifier is dropped, so "x.Total" gives "Total", quoted only
// when the scanner quotes aliases. Digits alone are kept as a column position.
std::string TQBOrderByItems::GetSQL() const {
    const TQBSelectParser* parser = Parser();
    std::vector<std::string> entries;
    for (int i = 0; i < Count(); ++i) {
        std::string entry;
        if (parser) {
            const TQBSQLScanner& scanner = parser->Scanner();
            const char q = scanner.IdentQuoteChar();
            const std::string qualifier = ExtractQualifier(FItems[i], q, q);
            const std::string name = ExtractName(FItems[i], q, q);
            if (!qualifier.empty() && !name.empty() && parser->Tables().FindByAlias(qualifier))
                entry = scanner.QuoteName(qualifier) + "." + scanner.QuoteNamePart(name);
            else if (IsAllDigits(name))
                entry = name; // a column position
            else
                entry = scanner.QuoteAliases() ? scanner.QuoteName(name) : name;
        } else {
            // Without a parser, each stored text is written verbatim.
            entry = FItems[i];
        }
        // " DESC" is added before duplicates are checked, so "a" and "a DESC" are both written.
        if (Direction(i) == qsdDescending)
            entry += " DESC";
        // Entries that come out alike (their qualifiers named no table) are written once.
        bool written = false;
        for (const std::string& earlier : entries)
            written = written || earlier == entry;
        if (!written)
            entries.push_back(std::move(entry));
    }
    return ClauseText(parser, "ORDER", entries);
}

void TQBOrderByItems::Assign(const TQBOrderByItems& source) {
    FItems = source.FItems;
    FDirections = source.FDirections;
    // Pads the copied directions to the item count so every entry has one.
    FDirections.resize(FItems.size(), qsdAscending);
    Changed();
}

} // namespace orv::qb
