/*
 * Implements the InterBase/Firebird SELECT parser. It swaps in its own scanner and operator list,
 * reads Firebird's FIRST/SKIP before the select list into FFBOptions and InterBase's trailing ROWS
 * clause into FIBOptions, and GetSQL writes them back according to FServer. Each setter compares
 * the new value first and calls OptionsChanged only on a real change. Clear resets both option
 * sets under the same update guard as the base clear.
 */
#include "querybuilder/TQBIBSelectParser.h"

#include "querybuilder/QBStringUtils.h"

#include <charconv>

namespace orv::qb {

TQBIBSelectParser::TQBIBSelectParser() {
    // The base constructor ran the base factories; apply this flavour's own.
    RecreateScanner();
    // RecreateScanner went through this class's CreateScanner override, so Scanner() holds a
    // TQBIBScanner and the cast is to its real type.
    FIBScanner = static_cast<TQBIBScanner*>(&Scanner());
    // FillOperators starts with the base list, so the operators are cleared first to keep them
    // from being added twice.
    Operators().Clear();
    FillOperators();
}

std::unique_ptr<TQBSQLScanner> TQBIBSelectParser::CreateScanner() {
    return std::make_unique<TQBIBScanner>();
}

void TQBIBSelectParser::FillOperators() {
    // The guard keeps the list in one update for the whole refill.
    TQBUpdateGuard guard(Operators());
    TQBSelectParser::FillOperators();
    Operators().Add("CONTAINING");
    Operators().Add("STARTING WITH");
}

TQBSQLDialect TQBIBSelectParser::Dialect() const {
    // Without an IB scanner the parser reports dialect 1.
    return FIBScanner ? FIBScanner->Dialect() : qibDialect1;
}

void TQBIBSelectParser::SetDialect(TQBSQLDialect dialect) {
    // Returns when the dialect is unchanged, so OptionsChanged fires only on a real change.
    if (!FIBScanner || FIBScanner->Dialect() == dialect)
        return;
    FIBScanner->SetDialect(dialect);
    OptionsChanged();
}

void TQBIBSelectParser::SetServer(TQBIBSQLServer server) {
    if (server == FServer)
        return;
    FServer = server;
    OptionsChanged();
}

void TQBIBSelectParser::SetIBOptions(const TQBIBOptions& options) {
    if (options == FIBOptions)
        return;
    FIBOptions = options;
    OptionsChanged();
}

void TQBIBSelectParser::SetFBOptions(const TQBFBOptions& options) {
    if (options == FFBOptions)
        return;
    FFBOptions = options;
    OptionsChanged();
}

bool TQBIBSelectParser::CaseSensitive() const {
    // Names compare exactly unless the scanner is in dialect 1.
    return !(FIBScanner && FIBScanner->Dialect() == qibDialect1);
}

void TQBIBSelectParser::Clear() {
    // The guard covers the base clear and both resets, so they are reported as one change.
    TQBUpdateGuard guard(Changes());
    TQBSelectParser::Clear();
    FIBOptions.Reset();
    FFBOptions.Reset();
}

// Expects the current token to be the clause word. For "FIRST 10 x" it moves to "10", stores 10
// and leaves "x" as the current token.
bool TQBIBSelectParser::ReadClauseInteger(int& value) {
    NextToken();
    if (!(Kind() & qtkInteger)) {
        FState = psError;
        return false;
    }
    const std::string& token = Tok();
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    // from_chars fails on a value outside int's range, e.g. "99999999999", so the parser goes to
    // psError and no wrapped number is stored.
    if (result.ec != std::errc()) {
        FState = psError;
        return false;
    }
    NextToken();
    return true;
}

void TQBIBSelectParser::ParseDistinct() {
    // FIRST and SKIP are read for Firebird and for qssDontCare, and only in that order: FIRST
    // before SKIP.
    if (FServer != qssInterBase) {
        if (IsKeywordToken("FIRST") && !ReadClauseInteger(FFBOptions.FirstCount))
            return;
        if (IsKeywordToken("SKIP") && !ReadClauseInteger(FFBOptions.SkipCount))
            return;
    }
    TQBSelectParser::ParseDistinct();
}

void TQBIBSelectParser::ParseExtra() {
    // ROWS is read unless the server is Firebird; any other word goes to the base handling.
    if (FServer == qssFireBird || !IsKeywordToken("ROWS")) {
        TQBSelectParser::ParseExtra();
        return;
    }
    // ROWS is read by ReadClauseInteger, which starts by moving past the current word.
    if (!ReadClauseInteger(FIBOptions.Rows))
        return;
    if (IsKeywordToken("TO") && !ReadClauseInteger(FIBOptions.RowsTo))
        return;
    if (IsKeywordToken("BY") && !ReadClauseInteger(FIBOptions.RowsBy))
        return;
    if (IsKeywordToken("PERCENT")) {
        FIBOptions.Percent = true;
        NextToken();
    }
    if (IsKeywordToken("WITH")) {
        NextToken();
        // A WITH that is not followed by TIES is an error.
        if (!IsKeywordToken("TIES")) {
            FState = psError;
            return;
        }
        FIBOptions.WithTies = true;
        NextToken();
    }
}

// For FirstCount 10 and SkipCount 5 this gives "FIRST 10 SKIP 5 ". The trailing space lets it go
// straight after "SELECT ". Counts of zero or below are left out.
std::string TQBIBSelectParser::FirstSkipText() const {
    std::string text;
    if (FFBOptions.FirstCount > 0)
        text = "FIRST " + std::to_string(FFBOptions.FirstCount);
    if (FFBOptions.SkipCount > 0) {
        if (!text.empty())
            text += ' ';
        text += "SKIP " + std::to_string(FFBOptions.SkipCount);
    }
    if (!text.empty())
        text += ' ';
    return text;
}

std::string TQBIBSelectParser::RowsText() const {
    // The result is empty only when all three counts are zero or below. Rows 0 with RowsTo 5 gives
    // "ROWS 0 TO 5".
    if (FIBOptions.Rows <= 0 && FIBOptions.RowsTo <= 0 && FIBOptions.RowsBy <= 0)
        return {};
    std::string text = "ROWS " + std::to_string(FIBOptions.Rows);
    if (FIBOptions.RowsTo > 0)
        text += " TO " + std::to_string(FIBOptions.RowsTo);
    if (FIBOptions.RowsBy > 0)
        text += " BY " + std::to_string(FIBOptions.RowsBy);
    if (FIBOptions.Percent)
        text += " PERCENT";
    if (FIBOptions.WithTies)
        text += " WITH TIES";
    return text;
}

std::string TQBIBSelectParser::GetSQL() {
    std::string tables = Tables().GetSQL();
    // With no table text there is no statement, so the result is empty.
    if (tables.empty())
        return {};
    if (Distinct())
        tables = FormatKeyword("DISTINCT") + " " + tables;
    std::string result = FormatKeyword("SELECT") + " ";
    if (FServer != qssInterBase)
        result += FirstSkipText();
    std::string clauses = WhereSQL();
    clauses += GroupBySQL();
    clauses += HavingSQL();
    clauses += OrderBySQL();
    // qssDontCare writes both FIRST/SKIP and ROWS; each named server writes only its own clause.
    if (FServer == qssDontCare || FServer == qssInterBase)
        clauses = JoinClauses(clauses, RowsText());
    result += JoinClauses(tables, clauses);
    return result;
}

} // namespace orv::qb
