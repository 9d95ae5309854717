// The statement-level states of the parser: SELECT, the select list, FROM with its joins,
// and the name lists of GROUP BY and ORDER BY.
#include "querybuilder/QBStringUtils.h"
#include "querybuilder/TQBSelectParser.h"

#include <charconv>
#include <optional>

namespace orv::qb {

// Runs the parse as a state machine over the scanner's tokens, with the model's lists held in
// update guards until it returns. The text is copied before Clear and set back on the scanner
// afterwards, so tokens are read again from the start. Each handler sets FState from the current
// token, and the loop advances or stops after it.
void TQBSelectParser::Parse() {
    FValid = true;
    const std::string text = FScanner->Text();
    TQBUpdateGuard modelGuard(FChanges);
    FChanges.Report({.Kind = qckReset});
    TQBUpdateGuard tablesGuard(*FTables);
    TQBUpdateGuard joinsGuard(*FJoins);
    TQBUpdateGuard whereGuard(*FWhere);
    TQBUpdateGuard havingGuard(*FHaving);
    TQBUpdateGuard groupByGuard(*FGroupBy);
    TQBUpdateGuard orderByGuard(*FOrderBy);
    Clear();
    FState = psSelect;
    FLastTableName.clear();
    FLastTableRef.clear();
    FJoinedTableRef.clear();
    FLastJoinType = qjtInner;
    FScanner->SetText(text);
    for (;;) {
        // Token position and state before the step, used below to tell whether a self-looping
        // state made progress.
        const long positionBefore = FScanner->TokenNumber();
        const TQBParseState stateBefore = FState;
        switch (FState) {
        case psSelect:
            ParseSelect();
            break;
        case psDistinct:
            ParseDistinct();
            break;
        case psFields:
            ParseFields();
            break;
        case psReserved:
            ParseReserved();
            break;
        case psFrom:
            ParseFrom();
            break;
        case psTables:
            ParseTables();
            break;
        case psWhere:
            ParseWhere();
            break;
        case psGroupBy:
            ParseGroupBy();
            break;
        case psHaving:
            ParseHaving();
            break;
        case psOrderBy:
            ParseOrderBy();
            break;
        case psExtra:
            ParseExtra();
            break;
        default:
            FState = psError;
            break;
        }
        if (FState == psError || FState == psDone)
            break;
        // Running out of tokens after any successful step ends the parse without error, so a
        // statement may stop after any clause.
        if (AtEnd()) {
            FState = psDone;
            break;
        }
        // The other states leave their own keyword, such as SELECT, FROM or BY, as the current
        // token, so the loop steps past it. psFields, psTables and psExtra consume their own
        // tokens and leave the next one in place.
        if (FState != psFields && FState != psTables && FState != psExtra) {
            NextToken();
        } else if (FState == stateBefore && FScanner->TokenNumber() == positionBefore) {
            // A state that neither moved on nor changed would run for ever.
            FState = psError;
            break;
        }
    }
    // A code preset by a handler wins: ParseJoin sets 5 for a join condition it cannot model.
    // Otherwise the code comes from the token the parse stopped at.
    if (FState == psError) {
        // An empty quoted name is a token too: only the real end is an unexpected end.
        const int code = FPresetErrorCode != 0         ? FPresetErrorCode
                         : (Tok().empty() && !AtEnd()) ? 1
                                                       : DefaultErrorCode(Tok());
        // The error is reported at the current token, which is the one the failing state could not
        // accept.
        ReportError(code, Tok(), FScanner->Column(), FScanner->Line());
    }
}

// Only SELECT starts a statement. Parse's loop then steps past it to the token ParseDistinct looks
// at.
void TQBSelectParser::ParseSelect() {
    FState = IsKeywordToken("SELECT") ? psDistinct : psError;
}

// DISTINCT is optional and consumed here. The next token must be able to start a select item, and
// it is left current for ParseFields.
void TQBSelectParser::ParseDistinct() {
    if (IsKeywordToken("DISTINCT")) {
        SetDistinct(true);
        NextToken();
    } else {
        SetDistinct(false);
    }
    if (IsDelimiterToken('*') || IsDelimiterToken('(') || (Kind() & qtkValueStartMask) ||
        AtKeywordCall())
        FState = psFields;
    else
        FState = psError;
}

// Reaching this state is always an error.
void TQBSelectParser::ParseReserved() {
    FState = psError;
}

// FollowClause and ParseOrderBy send any token that starts no known clause here, so text after the
// last clause fails the parse.
void TQBSelectParser::ParseExtra() {
    FState = psError;
}

// Reads select items separated by commas until FROM, another clause keyword or the end. FROM is
// left current, so Parse's loop steps past it before ParseFrom runs.
void TQBSelectParser::ParseFields() {
    while (FState != psError && FState != psDone && FState != psFrom) {
        if (AtEnd()) {
            FState = psDone;
            break;
        }
        // A keyword that opens a call, such as a function written as a keyword, is read as a
        // select item instead of ending the list.
        if (Kind() == qtkKeyword && !AtKeywordCall()) {
            if (IsKeywordToken("FROM")) {
                FState = psFrom;
            } else {
                // A select list without FROM may still be followed by the clauses the
                // generator writes for it (GROUP BY for its aggregates).
                FollowClause(true, true);
                // An unknown keyword after the select list is an error here, not a trailing part.
                if (FState == psExtra)
                    FState = psError;
            }
            break;
        }
        // Compared after the item is read: an item that consumed nothing would otherwise repeat
        // for ever.
        const long before = FScanner->TokenNumber();
        ParseSelectField();
        if (FState == psError)
            break;
        if (FScanner->TokenNumber() == before) {
            // An empty select item (",," or a token no expression can start with).
            FState = psError;
            break;
        }
        if (IsDelimiterToken(','))
            NextToken();
        else if (IsDelimiterToken(')'))
            FState = psError;
    }
    // On failure the tables and joins built so far, including tables created for qualifiers, are
    // dropped.
    if (FState == psError) {
        FJoins->DeleteAll();
        FTables->DeleteAll();
    } else if (FTables->Count() == 1 && Trim((*FTables)[0].Fields().GetSQL()) == "*") {
        // A bare "*" means no explicit output fields.
        (*FTables)[0].Fields().DeleteAll();
    }
}

// Reads one select item. Tables are created for unknown qualifiers, and an alias is allowed. Any
// keyword stops the item except AS, which ParseExpression reads as the alias marker.
void TQBSelectParser::ParseSelectField() {
    TQBFieldDef field;
    field.SetParser(this);
    TQBTableDef* table =
        ParseExpression(field, qpfCreateTables | qpfAllowAlias, {"AS"}, qtkKeyword);
    if (FState == psError)
        return;
    // Computed items without an alias get a generated unique name starting "FIELD_". Plain fields
    // and "*" keep no alias.
    if (!FLastExpressionAlias && field.Kind() != qekOther && field.Kind() != qekField)
        field.FAlias = FTables->MakeUniqueName("FIELD_", true);
    // Unqualified items go to the table with an empty alias, which is created on first use.
    if (!table)
        table = FTables->FindByAlias("");
    if (!table)
        table = &FTables->Add();
    // The item is copied into the owning table's field list, in select-list order.
    table->Fields().Add().Assign(field);
}

// Parse's loop has already stepped past FROM. The first table must be a name or a quoted string,
// and it is left current for ParseTables.
void TQBSelectParser::ParseFrom() {
    FState = (Kind() & (qtkIdentifier | qtkString)) ? psTables : psError;
}

// Picks the next state from the current keyword. allowWhere and allowGroupBy are false once those
// clauses are passed, so a repeated or misplaced WHERE or GROUP BY falls to psExtra and fails.
void TQBSelectParser::FollowClause(bool allowWhere, bool allowGroupBy) {
    if (AtEnd()) {
        FState = psDone;
        return;
    }
    // BY must follow as a bare word; a quoted "BY" is a name, so GROUP or ORDER before it starts
    // no clause.
    auto followedByBy = [this] {
        std::string next;
        FScanner->Peek(next);
        return SameText(next, "BY") && !(FScanner->PeekedKind() & (qtkString | qtkIdentifier));
    };
    if (allowWhere && IsKeywordToken("WHERE")) {
        FState = psWhere;
    } else if (allowGroupBy && IsKeywordToken("GROUP") && followedByBy()) {
        // GROUP is consumed here and BY is left current for Parse's loop to step past. The same
        // applies to ORDER at the later branch.
        NextToken();
        FState = psGroupBy;
    } else if (IsKeywordToken("HAVING")) {
        FState = psHaving;
    } else if (IsKeywordToken("ORDER") && followedByBy()) {
        NextToken();
        FState = psOrderBy;
    } else {
        FState = psExtra;
    }
}

// Reads table references separated by commas, plus join clauses. Each join may have further AND
// conditions, read by ParseJoin as continuations of the same join type.
void TQBSelectParser::ParseTables() {
    while (FState == psTables) {
        if (AtEnd()) {
            FState = psDone;
            break;
        }
        if (Kind() & qtkKeyword) {
            if (IsJoinWord(Tok())) {
                ParseJoin();
                while (FState != psError && IsKeywordToken("AND"))
                    ParseJoin();
                if (FState == psError)
                    break;
                if (IsDelimiterToken(','))
                    NextToken();
                continue;
            }
            // Any non-join keyword ends the table list and selects the next clause.
            FollowClause(true, true);
            break;
        }
        ParseTableRef();
        if (FState == psError)
            break;
        if (IsDelimiterToken(','))
            NextToken();
    }
    if (FState == psError) {
        FJoins->DeleteAll();
        FTables->DeleteAll();
    } else {
        // Joins refer to tables by reference text; BindTables runs only after every table is
        // known.
        FJoins->BindTables();
    }
}

// Reads "name[.name...] [(args)] [[AS] alias]" into a temporary table, then merges it into an
// existing table of the query or adds it.
void TQBSelectParser::ParseTableRef() {
    if (!(Kind() & (qtkIdentifier | qtkString))) {
        FState = psError;
        return;
    }
    if (TokenValue().empty()) {
        FState = psError;
        return;
    }
    auto temp = std::make_unique<TQBTableDef>();
    temp->SetParser(this);
    temp->SetTableName(TokenValue());
    NextToken();
    while (IsDelimiterToken('.')) {
        NextToken();
        if (!(Kind() & qtkIdentifier)) {
            FState = psError;
            return;
        }
        // A dotted name is kept whole as the table name. For example, SCHEMA . EMP becomes
        // "SCHEMA.EMP".
        temp->SetTableName(temp->TableName() + "." + TokenValue());
        NextToken();
    }
    // After the name only ",", "(", the end, an alias or a keyword may follow.
    if (!(IsDelimiterToken(',') || IsDelimiterToken('(') || AtEnd() ||
          (Kind() & (qtkIdentifier | qtkKeyword)))) {
        FState = psError;
        return;
    }
    if (IsDelimiterToken('(')) {
        NextToken();
        ParseProcParams(*temp);
        if (FState == psError)
            return;
    }
    if ((Kind() & qtkKeyword) && IsKeywordToken("AS")) {
        NextToken();
        if (!(Kind() & qtkIdentifier)) {
            FState = psError;
            return;
        }
    }
    bool explicitAlias = false;
    // CROSS may be scanned as a name, so it is checked first to keep it from becoming the alias.
    if ((Kind() & qtkIdentifier) && !AtCrossJoin()) {
        if (TokenValue().empty()) {
            FState = psError; // a name cannot be empty, not even in quotes
            return;
        }
        temp->SetAlias(TokenValue());
        explicitAlias = true;
        NextToken();
    }
    // A reference without an alias names a table of the query only when that table is
    // referenced by the same name too, never an aliased one: FROM EMP E, EMP holds two tables.
    TQBTableDef* table = nullptr;
    // For FROM EMP E, the table created earlier for the qualifier E in the select list is found by
    // its alias and merged, instead of being added a second time.
    if (explicitAlias) {
        table = FTables->FindByAlias(temp->Alias());
    } else {
        for (const auto& candidate : *FTables)
            if (SameName(candidate->TableName(), temp->TableName()) &&
                SameName(candidate->Reference(), temp->TableName())) {
                table = candidate.get();
                break;
            }
    }
    if (table) {
        // Procedure arguments read into the temporary table are appended to the merged table.
        for (int i = 0; i < temp->Fields().Count(); ++i)
            table->Fields().Add().Assign(temp->Fields()[i]);
        table->SetTableKind(temp->TableKind());
        // The table met first as a qualifier in the select list learns its real name; nothing
        // that names it changes, so no rename runs.
        table->SetNames(temp->TableName(), temp->Alias());
    } else {
        table = &FTables->Add();
        table->Assign(*temp);
    }
    // FLastTableRef is the alias, or the name when there is none. ParseJoin requires it to name a
    // known table.
    FLastTableName = table->TableName();
    FLastTableRef = table->Alias().empty() ? table->TableName() : table->Alias();
    // Consumes CROSS and JOIN; ParseTables then reads the next reference as if a "," preceded it.
    if (AtCrossJoin()) {
        // A cross join is a product of tables, as a "," between them.
        NextToken();
        NextToken();
    }
}

bool TQBSelectParser::AtCrossJoin() {
    // CROSS is no keyword of every flavour, so it may arrive as a name.
    if (!IsKeywordToken("CROSS"))
        return false;
    std::string next;
    FScanner->Peek(next);
    return SameText(next, "JOIN") && !(FScanner->PeekedKind() & (qtkString | qtkIdentifier));
}

// Called after "(" is consumed; reads arguments up to ")" and consumes it. Each argument may be
// prefixed with ":" to mark a parameter reference.
void TQBSelectParser::ParseProcParams(TQBTableDef& table) {
    table.SetTableKind(qtbProcedure);
    while (!IsDelimiterToken(')') && !AtEnd()) {
        const long before = FScanner->TokenNumber();
        bool isParameter = false;
        if (IsDelimiterToken(':')) {
            isParameter = true;
            NextToken();
        }
        // Read as a plain node, so that a dotted name keeps its qualifier.
        TQBFunctionDef node;
        node.SetParser(this);
        const long argumentStart = FScanner->TokenNumber();
        ParseExpression(node, 0, {"NULL"}, 0);
        if (FState == psError)
            return;
        // The number of tokens the argument took. For :ID it is 1, the ":" having been consumed
        // before the start.
        const long argumentTokens = FScanner->TokenNumber() - argumentStart;
        if (argumentTokens == 0 ||
            (isParameter && (node.Kind() != qekField || argumentTokens != 1))) {
            // An argument cannot be empty; a parameter reference is ":" and one name.
            FState = psError;
            return;
        }
        TQBFieldDef& argument = table.Fields().Add();
        argument.Assign(node);
        argument.FParamType = qptInput;
        argument.FAlias.clear();
        const std::string& text = argument.Text();
        // A parameter holds no value. An unquoted NULL holds a null value, while a quoted 'NULL'
        // stays a string. Integers are converted, and anything else keeps its SQL.
        if (isParameter) {
            argument.FValue = std::monostate{};
        } else if (SameText(text, "NULL") && argument.Kind() != qekString) {
            argument.FValue = nullptr;
        } else if (argument.Kind() == qekInteger && FScanner->IsNumber(text)) {
            std::int64_t number = 0;
            std::from_chars(text.data(), text.data() + text.size(), number);
            argument.FValue = number;
            argument.FDataType = qdtInteger;
        } else if (argument.Kind() == qekString) {
            argument.FValue = text;
            argument.FDataType = qdtString;
        } else {
            // Names, calls and expressions are kept as the SQL that writes them.
            argument.FValue = node.GetSQL();
            argument.FDataType = qdtUnknown;
        }
        // After each argument only "," or the closing ")" may follow.
        if (IsDelimiterToken(','))
            NextToken();
        else if (FScanner->TokenNumber() == before || !IsDelimiterToken(')')) {
            FState = psError;
            return;
        }
    }
    // The loop also stops at the end of the text, which leaves the list unclosed.
    if (!IsDelimiterToken(')')) {
        FState = psError;
        return;
    }
    NextToken();
}

TQBTableDef* TQBSelectParser::JoinSideTable(TQBFieldDef& side, TQBTableDef* table) const {
    // Only plain fields of two different tables make a join condition of the model.
    if (!table || side.Kind() != qekField || side.Text() == "*" || side.GetSQL().empty())
        return nullptr;
    return table;
}

// Reads "[LEFT|RIGHT|FULL [OUTER]|INNER] JOIN ref ON a op b", or "AND a op b" after one. The
// continuation reuses the previous join type and table.
void TQBSelectParser::ParseJoin() {
    TQBJoinType type = qjtInner;
    const bool continuation = IsKeywordToken("AND");
    if (continuation)
        type = FLastJoinType;
    else if (IsKeywordToken("LEFT"))
        type = qjtLeftOuter;
    else if (IsKeywordToken("RIGHT"))
        type = qjtRightOuter;
    else if (IsKeywordToken("FULL"))
        type = qjtFullOuter;
    if (IsKeywordToken("LEFT") || IsKeywordToken("RIGHT") || IsKeywordToken("FULL")) {
        NextToken();
        if (IsKeywordToken("OUTER"))
            NextToken();
    } else if (IsKeywordToken("INNER")) {
        NextToken();
    }
    // The table before the join must already be in the query.
    if (!(IsKeywordToken("JOIN") || IsKeywordToken("AND")) ||
        !FTables->FindByAlias(FLastTableRef)) {
        FState = psError;
        return;
    }
    if (IsKeywordToken("JOIN")) {
        NextToken();
        // ParseTableRef overwrites FLastTableRef with the joined table. It is restored so that the
        // left side stays the earlier table, while FJoinedTableRef keeps the joined one.
        const std::string savedRef = FLastTableRef;
        ParseTableRef();
        if (FState == psError)
            return;
        FJoinedTableRef = FLastTableRef;
        FLastTableRef = savedRef;
        if (!IsKeywordToken("ON")) {
            FState = psError;
            return;
        }
    }
    // Consumes ON or AND.
    NextToken();
    // Opening parentheses are skipped, not counted, so each side stops at its own operand end; the
    // closing ones are skipped after the right side.
    while (IsDelimiterToken('('))
        NextToken();
    TQBFieldDef left;
    left.SetParser(this);
    TQBTableDef* leftTable = ParseExpression(left, 0, {}, qtkOperandEndMask);
    if (FState == psError)
        return;
    if (!(Kind() & qtkComparison)) {
        FState = psError;
        return;
    }
    std::string relate = Tok();
    NextToken();
    while (IsDelimiterToken('('))
        NextToken();
    TQBFieldDef right;
    right.SetParser(this);
    TQBTableDef* rightTable = ParseExpression(right, 0, {}, qtkOperandEndMask);
    if (FState == psError)
        return;
    while (IsDelimiterToken(')'))
        NextToken();
    leftTable = JoinSideTable(left, leftTable);
    rightTable = JoinSideTable(right, rightTable);
    // Both sides must be plain fields of two different known tables. Otherwise the preset code 5
    // is reported.
    if (!leftTable || !rightTable || leftTable == rightTable) {
        FPresetErrorCode = 5;
        FState = psError;
        return;
    }
    // The join type is written relative to the tables before JOIN; keep the joined table on
    // the right so that the type keeps its meaning when written back.
    const TQBTableDef* joined = FTables->FindByAlias(FJoinedTableRef);
    const TQBFieldDef* leftSide = &left;
    const TQBFieldDef* rightSide = &right;
    // For B JOIN ... ON B.X < A.Y, with B the joined table, the sides are swapped and the operator
    // replaced by its mirror. When MirroredRelate has none, the order is kept as written.
    if (joined && leftTable == joined && rightTable != joined) {
        if (const std::optional<std::string> mirror = MirroredRelate(relate)) {
            std::swap(leftTable, rightTable);
            std::swap(leftSide, rightSide);
            relate = *mirror;
        }
    }
    // A following AND condition continues from this join's left table.
    FLastTableRef = leftTable->Reference();
    TQBJoinDef& join = FJoins->Add();
    join.LeftTable = leftTable->Reference();
    join.LeftField = leftSide->Text();
    join.RightTable = rightTable->Reference();
    join.RightField = rightSide->Text();
    join.PreferredTable = rightTable->Reference();
    join.Relate = relate;
    join.JoinType = type;
    FLastJoinType = type;
}

// WHERE may not follow again, but GROUP BY may.
void TQBSelectParser::ParseWhere() {
    ParseCriteria(*FWhere);
    if (FState == psError)
        return;
    FollowClause(false, true);
}

// Neither WHERE nor GROUP BY may follow HAVING.
void TQBSelectParser::ParseHaving() {
    ParseCriteria(*FHaving);
    if (FState == psError)
        return;
    FollowClause(false, false);
}

// Builds each entry with the same spacing and quoting as expression text, so an entry matches the
// written column. Duplicate entries are skipped.
void TQBSelectParser::ReadGroupByList() {
    // Entries are names or, as the generator writes them for computed columns, expressions;
    // each runs to a "," or a keyword outside parentheses.
    std::string entry;
    std::string previous;
    TQBTokenKind previousKind = 0;
    int depth = 0;
    bool afterComma = false;
    for (;;) {
        const bool endsEntry =
            AtEnd() || (depth == 0 &&
                        (IsDelimiterToken(',') ||
                         ((Kind() & qtkKeyword) && !(Kind() & qtkFunction) && !AtKeywordCall())));
        if (endsEntry) {
            const bool danglingDot = previous == "." && (previousKind & qtkDelimiter);
            // A name ending in a dot, a leading comma or two commas in a row (A,,B) fails. An
            // empty list before a keyword or the end is accepted.
            if (danglingDot || (entry.empty() && (afterComma || IsDelimiterToken(',')))) {
                FState = psError;
                return;
            }
            if (entry.empty())
                break;
            if (FGroupBy->IndexOfName(entry) < 0)
                FGroupBy->Add(entry);
            entry.clear();
            previous.clear();
            previousKind = 0;
            // A comma continues the list; anything else that ended the entry ends the list and is
            // left current.
            afterComma = IsDelimiterToken(',');
            if (!afterComma)
                break;
            NextToken();
            continue;
        }
        if (IsDelimiterToken('(')) {
            ++depth;
        } else if (IsDelimiterToken(')')) {
            // A ")" with nothing open has no matching "(" in the entry.
            if (depth == 0) {
                FState = psError;
                return;
            }
            --depth;
        }
        if (!entry.empty() && NeedSpace(previous, Tok(), Kind(), previousKind))
            entry += ' ';
        entry += NormalisedToken();
        previous = Tok();
        previousKind = Kind();
        NextToken();
    }
}

// Reads dotted names token by token, each with an optional ASC or DESC. E . NAME DESC gives the
// entry "E.NAME" sorted descending. Quoted names are stored by their bare value.
void TQBSelectParser::ReadOrderByList() {
    std::string entry;
    for (;;) {
        // A keyword where an entry would start ends the list and is left for the caller.
        if (AtEnd() || (entry.empty() && (Kind() & qtkKeyword)))
            break;
        if (Kind() & (qtkIdentifier | qtkString)) {
            const std::string value = TokenValue();
            if (value.empty()) {
                FState = psError; // a name cannot be empty, not even in quotes
                return;
            }
            entry += value;
        } else if (const char q = FScanner->TokenQuote(); q != 0)
            entry += QuoteWith(TokenValue(), q, FScanner->ClosingQuote(q));
        else
            entry += Tok();
        NextToken();
        // A dot, before or after a name part, means the name continues.
        if (entry.back() == '.' || IsDelimiterToken('.'))
            continue;
        TQBSortDirection direction = qsdAscending;
        if (IsKeywordToken("ASC")) {
            NextToken();
        } else if (IsKeywordToken("DESC")) {
            direction = qsdDescending;
            NextToken();
        }
        // After a name and its direction only ",", a keyword or the end may follow.
        if (!(IsDelimiterToken(',') || (Kind() & qtkKeyword) || AtEnd())) {
            FState = psError;
            return;
        }
        if (FOrderBy->IndexOfName(entry) < 0)
            FOrderBy->Add(entry, direction);
        entry.clear();
        if (IsDelimiterToken(','))
            NextToken();
    }
    // An entry still open at the end, such as one ending in a dot, is incomplete.
    if (!entry.empty())
        FState = psError;
}

void TQBSelectParser::ParseGroupBy() {
    ReadGroupByList();
    if (FState == psError)
        return;
    FollowClause(false, false);
}

// ORDER BY is the last clause; any tokens after it go to psExtra and fail.
void TQBSelectParser::ParseOrderBy() {
    ReadOrderByList();
    if (FState == psError)
        return;
    FState = AtEnd() ? psDone : psExtra;
}

} // namespace orv::qb
