/*
 * Builds the parser's model collections through virtual factories, gives each a back-pointer to
 * the parser, and fills the aggregate and operator lists. ParseSQL loads the scanner and either
 * clears the model or runs the Parse state machine; on every exit it resets the scanner. Option
 * setters, Clear and Assign report to the shared FChanges notifier, and Clear and Assign hold
 * update guards so that their many edits arrive as one batch. GetSQL joins the text of each clause
 * in a fixed order, and the token helpers at the end inspect the scanner's current token.
 */
#include "querybuilder/TQBSelectParser.h"

#include "querybuilder/EQBParserError.h"
#include "querybuilder/QBStringUtils.h"

#include <algorithm>

namespace orv::qb {

TQBSelectParser::TQBSelectParser() {
    // These virtual factories run this class's versions from inside the constructor; derived
    // flavours call RecreateScanner afterwards.
    FScanner = CreateScanner();
    FTables = CreateTables();
    // Each collection is told its parser, which ModelParentOf later uses to link the collection to
    // FChanges.
    FTables->SetParser(this);
    FWhere = CreateWhere();
    FWhere->SetParser(this);
    FHaving = CreateHaving();
    FHaving->SetParser(this);
    FGroupBy = std::make_unique<TQBGroupByItems>();
    FGroupBy->SetParser(this);
    FOrderBy = std::make_unique<TQBOrderByItems>();
    FOrderBy->SetParser(this);
    FillAggregates();
    FOperators = std::make_unique<TQBOperators>();
    FillOperators();
    FValid = true;
    FCaseSensitive = false;
    FJoins = CreateJoins();
    FJoins->SetParser(this);
}

TQBSelectParser::~TQBSelectParser() = default;

void TQBSelectParser::RecreateScanner() {
    FScanner = CreateScanner();
}

std::unique_ptr<TQBSQLScanner> TQBSelectParser::CreateScanner() {
    return std::make_unique<TQBSQLScanner>();
}

std::unique_ptr<TQBTableDefs> TQBSelectParser::CreateTables() {
    return std::make_unique<TQBTableDefs>();
}

std::unique_ptr<TQBCriterions> TQBSelectParser::CreateWhere() {
    return std::make_unique<TQBWhereItems>();
}

std::unique_ptr<TQBCriterions> TQBSelectParser::CreateHaving() {
    return std::make_unique<TQBHavingItems>();
}

std::unique_ptr<TQBJoinDefs> TQBSelectParser::CreateJoins() {
    return std::make_unique<TQBJoinDefs>();
}

void TQBSelectParser::FillAggregates() {
    // The comma text "SUM,MIN,MAX,AVG,COUNT" is split into one word per aggregate.
    FAggregates.SetCommaText(DefaultAggregatesText());
}

void TQBSelectParser::FillOperators() {
    FOperators->FillDefaults();
}

bool TQBSelectParser::IsJoinWord(std::string_view s) const {
    for (const char* word : {"INNER", "LEFT", "RIGHT", "FULL", "JOIN"})
        if (SameText(s, word))
            return true;
    return false;
}

std::string TQBSelectParser::FormatKeyword(std::string_view text) const {
    return FormatCase(text, FScriptFormat.KeywordsFormat);
}

std::string TQBSelectParser::FormatFunctionName(std::string_view text) const {
    return FormatCase(text, FScriptFormat.FunctionsFormat);
}

bool TQBSelectParser::SameName(std::string_view a, std::string_view b) const {
    return CaseSensitive() ? a == b : SameText(a, b);
}

TQBNotifier* TQBSelectParser::ModelParentOf(const TQBNotifier* collection) const {
    if (!collection)
        return nullptr;
    // Only the six top-level collections bubble up to the model notifier; nested collections get
    // nullptr here.
    if (collection == FTables.get() || collection == FJoins.get() || collection == FWhere.get() ||
        collection == FHaving.get() || collection == FGroupBy.get() || collection == FOrderBy.get())
        return &FChanges;
    return nullptr;
}

void TQBSelectParser::OptionsChanged() {
    // The change is recorded first and then announced, so observers see it when Changed runs.
    FChanges.Report({.Kind = qckOptionsChanged});
    FChanges.Changed();
}

void TQBSelectParser::SetScriptFormat(const TQBScriptFormat& format) {
    // An equal format returns without a report, so no observer is told of a change that did not
    // happen.
    if (format == FScriptFormat)
        return;
    FScriptFormat.Assign(format);
    OptionsChanged();
}

void TQBSelectParser::SetDistinct(bool value) {
    if (value == FDistinct)
        return;
    FDistinct = value;
    OptionsChanged();
}

void TQBSelectParser::SetCaseSensitive(bool value) {
    if (value == FCaseSensitive)
        return;
    FCaseSensitive = value;
    OptionsChanged();
}

void TQBSelectParser::ParseSQL(std::string_view text) {
    FPresetErrorCode = 0;
    // The destructor resets the scanner on every exit, including a thrown parse error.
    struct TResetScanner {
        TQBSQLScanner& Scanner;
        ~TResetScanner() { Scanner.Reset(); }
    } resetScanner{*FScanner};
    try {
        FScanner->SetText(text);
        // Text with no tokens yields only the end token, which just empties the model.
        if (AtEnd())
            Clear();
        else
            Parse();
    } catch (const EQBParserError&) {
        // The model is marked invalid before the error is passed on to the caller.
        FValid = false;
        throw;
    }
}

void TQBSelectParser::Clear() {
    // Guards are released in reverse order, so the collection batches close before the model's
    // batch does.
    TQBUpdateGuard modelGuard(FChanges);
    FChanges.Report({.Kind = qckReset});
    TQBUpdateGuard joinsGuard(*FJoins);
    TQBUpdateGuard tablesGuard(*FTables);
    FJoins->DeleteAll();
    FTables->DeleteAll();
    FWhere->DeleteAll();
    FWhere->SetGroupKind(qgkAll);
    FGroupBy->Clear();
    FHaving->DeleteAll();
    FHaving->SetGroupKind(qgkAll);
    FOrderBy->Clear();
    // Loading empty text leaves the scanner at its end, with nothing left over from an earlier
    // parse.
    FScanner->SetText("");
    FValid = true;
}

void TQBSelectParser::ReportError(int code, const std::string& token, int column, int line) {
    FValid = false;
    // Moves the column back by the token's length. For example, a 5-character token at column 12
    // is reported at position 7.
    const int position = column - static_cast<int>(token.size());
    EQBParserError error(code, line, position, token);
    // With a handler set, the error is reported and the call returns without throwing, so parsing
    // goes on.
    if (OnParserError) {
        OnParserError(*this, error.what(), token, line, position);
        return;
    }
    throw error;
}

void TQBSelectParser::Assign(const TQBSelectParser& source) {
    // A self-assignment would otherwise empty the collections before copying them into themselves.
    if (&source == this)
        return;
    TQBUpdateGuard modelGuard(FChanges);
    FChanges.Report({.Kind = qckReset});
    TQBUpdateGuard tablesGuard(*FTables);
    TQBUpdateGuard joinsGuard(*FJoins);
    FTables->Assign(*source.FTables);
    FJoins->Assign(*source.FJoins);
    // Runs only after both the tables and the joins have been copied.
    FJoins->RebindQuietly();
    FWhere->Assign(*source.FWhere);
    FOrderBy->Assign(*source.FOrderBy);
    FGroupBy->Assign(*source.FGroupBy);
    FHaving->Assign(*source.FHaving);
    FAggregates = source.FAggregates;
    FOperators->Assign(*source.FOperators);
    // Goes through the setter, so a change to Distinct is reported; an equal value is not.
    SetDistinct(source.Distinct());
    OnParserError = source.OnParserError;
    FScriptFormat.Assign(source.FScriptFormat);
    FScanner->Keywords() = source.FScanner->Keywords();
}

std::string TQBSelectParser::WhereSQL() const {
    return FWhere->GetSQL();
}

std::string TQBSelectParser::GroupBySQL() {
    return FGroupBy->GetSQL();
}

std::string TQBSelectParser::HavingSQL() const {
    return FHaving->GetSQL();
}

std::string TQBSelectParser::OrderBySQL() const {
    return FOrderBy->GetSQL();
}

std::string TQBSelectParser::GetSQL() {
    const std::string tables = FTables->GetSQL();
    // Without a table list, no statement is written at all.
    if (tables.empty())
        return {};
    std::string head = FormatKeyword("SELECT");
    if (Distinct())
        head += " " + FormatKeyword("DISTINCT");
    // GROUP BY may be rebuilt, and HAVING depends on it, so the order matters.
    const std::string where = WhereSQL();
    const std::string groupBy = GroupBySQL();
    const std::string having = HavingSQL();
    const std::string orderBy = OrderBySQL();
    // The head is "SELECT" or "SELECT DISTINCT", followed by one space and then the table list
    // with the clauses joined on.
    return head + " " + JoinClauses(tables, where + groupBy + having + orderBy);
}

std::string TQBSelectParser::JoinClauses(const std::string& head, const std::string& clauses) {
    // Every clause ends with a line break except a select list without FROM.
    if (clauses.empty() || head.empty() ||
        (head.size() >= 2 && head.compare(head.size() - 2, 2, "\r\n") == 0))
        return head + clauses;
    return head + "\r\n" + clauses;
}

bool TQBSelectParser::IsKeywordToken(std::string_view word) const {
    // Words outside the keyword list (CROSS, ROWS) arrive as identifiers; quoted text never
    // counts as a word.
    return FScanner->TokenQuote() == 0 && !(Kind() & qtkEnd) && SameText(Tok(), word);
}

bool TQBSelectParser::AtBangEquals() {
    if (!IsDelimiterToken('!'))
        return false;
    std::string next;
    FScanner->Peek(next);
    // A blank between the two characters, as in "! =", does not count; Peek leaves the scanner
    // where it was.
    return next == "=" && FScanner->PeekedBlankCount() == 0;
}

bool TQBSelectParser::AtKeywordCall() {
    static constexpr std::string_view kCalls[] = {"EXTRACT",         "SUBSTRING",   "TRIM",
                                                  "POSITION",        "CHAR_LENGTH", "OCTET_LENGTH",
                                                  "CHARACTER_LENGTH"};
    // Tokens that are already functions or are quoted are not treated as these calls.
    if (!(Kind() & qtkKeyword) || (Kind() & qtkFunction) || FScanner->TokenQuote() != 0)
        return false;
    if (std::none_of(std::begin(kCalls), std::end(kCalls),
                     [this](std::string_view call) { return IsKeywordToken(call); }))
        return false;
    std::string next;
    FScanner->Peek(next);
    // Only a call with parentheses counts; a bare EXTRACT is left as a keyword.
    return next == "(";
}

bool TQBSelectParser::IsDelimiterToken(char ch) const {
    const std::string& token = Tok();
    // Only a one-character delimiter token matches, so "<=" never matches '<'.
    return (Kind() & qtkDelimiter) && token.size() == 1 && token[0] == ch;
}

std::string TQBSelectParser::TokenValue() const {
    const std::string& token = Tok();
    const char q = FScanner->TokenQuote();
    if (q == 0)
        return token;
    // A dotted name read in quotes comes back quoted again, ready to be written.
    if (FScanner->TokenRequoted())
        return token;
    std::string value;
    value.reserve(token.size());
    // Each doubled quote character is made single. For example, with q = '\'', "O''Neil" becomes
    // "O'Neil".
    for (size_t i = 0; i < token.size(); ++i) {
        value += token[i];
        if (token[i] == q && i + 1 < token.size() && token[i + 1] == q)
            ++i;
    }
    return value;
}

} // namespace orv::qb
