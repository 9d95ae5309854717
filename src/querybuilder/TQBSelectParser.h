#pragma once

#include "querybuilder/TQBCriterion.h"
#include "querybuilder/TQBJoinDef.h"
#include "querybuilder/TQBModelNotifier.h"
#include "querybuilder/TQBOperators.h"
#include "querybuilder/TQBSQLScanner.h"
#include "querybuilder/TQBScriptFormat.h"
#include "querybuilder/TQBStringLists.h"
#include "querybuilder/TQBTableDef.h"
#include "querybuilder/TQBWordList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv::qb {

enum TQBParseState : std::uint8_t {
    psSelect = 0,
    psError = 1,
    psDone = 2,
    psDistinct = 3,
    psFields = 4,
    psReserved = 5,
    psFrom = 6,
    psTables = 7,
    psWhere = 8,
    psGroupBy = 9,
    psHaving = 10,
    psOrderBy = 11,
    psExtra = 12,
};

class TQBSelectParser;

// Handler of parse errors. When set, errors go here instead of being raised.
using TQBParserErrorEvent = std::function<void(TQBSelectParser& sender, const std::string& errorMsg,
                                               const std::string& token, int lineNo, int linePos)>;

// Flags of ParseExpression.
enum : int {
    qpfCreateTables = 1, // a qualifier that names no table creates one
    qpfAllowAlias = 2,   // an alias may follow the expression
};

// Where ParseExpression stops reading an operand of a condition or a join: at a keyword, a
// comparison or a symbol outside parentheses.
inline constexpr TQBTokenKind qtkOperandEndMask = qtkKeyword | qtkComparison | qtkSymbol;

// The query model of one SELECT statement and the parser that fills it. The canvas and the
// panels read and change the collections directly; GetSQL writes the model back as SQL.
// The parser owns its scanner and every collection.
class TQBSelectParser {
public:
    TQBSelectParser();
    TQBSelectParser(const TQBSelectParser&) = delete;
    TQBSelectParser& operator=(const TQBSelectParser&) = delete;
    virtual ~TQBSelectParser();

    // Parses one statement into the model. An empty text only clears the model. Syntax
    // errors go to OnParserError or are raised as EQBParserError; an unterminated string is
    // always raised.
    void ParseSQL(std::string_view text);
    // The whole statement; raises when joined tables cannot be put in one JOIN chain.
    virtual std::string GetSQL();
    // Empties every collection except Distinct.
    virtual void Clear();
    // Reports a syntax error through OnParserError, or raises it.
    virtual void ReportError(int code, const std::string& token, int column, int line);
    // Copies the model, the word and operator lists and the options of source.
    void Assign(const TQBSelectParser& source);

    TQBSQLScanner& Scanner() const { return *FScanner; }
    bool Valid() const { return FValid; }
    TQBParseState State() const { return FState; }
    TQBTableDefs& Tables() const { return *FTables; }
    TQBJoinDefs& Joins() const { return *FJoins; }
    TQBCriterions& Where() const { return *FWhere; }
    TQBCriterions& Having() const { return *FHaving; }
    TQBGroupByItems& GroupBy() const { return *FGroupBy; }
    TQBOrderByItems& OrderBy() const { return *FOrderBy; }
    TQBWordList& Aggregates() { return FAggregates; }
    const TQBWordList& Aggregates() const { return FAggregates; }
    TQBOperators& Operators() const { return *FOperators; }
    // Changes made through this reference are not told; SetScriptFormat tells them.
    TQBScriptFormat& ScriptFormat() { return FScriptFormat; }
    const TQBScriptFormat& ScriptFormat() const { return FScriptFormat; }
    void SetScriptFormat(const TQBScriptFormat& format);

    // The notifier of the whole model: what changed in tables, fields, joins, conditions,
    // grouping, sorting and options, batched by update brackets.
    TQBModelNotifier& Changes() const { return FChanges; }
    // The model's notifier when collection is one of the top-level collections, else nullptr.
    TQBNotifier* ModelParentOf(const TQBNotifier* collection) const;

    virtual bool Distinct() const { return FDistinct; }
    virtual void SetDistinct(bool value);
    virtual bool CaseSensitive() const { return FCaseSensitive; }
    virtual void SetCaseSensitive(bool value);

    const std::string& LastTableName() const { return FLastTableName; }
    const std::string& LastTableRef() const { return FLastTableRef; }
    TQBJoinType LastJoinType() const { return FLastJoinType; }
    int PresetErrorCode() const { return FPresetErrorCode; }
    TQBParserErrorEvent OnParserError;

    std::string FormatKeyword(std::string_view text) const;
    std::string FormatFunctionName(std::string_view text) const;
    bool SameName(std::string_view a, std::string_view b) const;
    bool IsAggregate(std::string_view name) const { return FAggregates.Contains(name); }

    // Alias separator of FROM items (" ").
    virtual std::string AliasSeparator() const { return " "; }
    // The builder may sort by fields of tables that have no window.
    virtual bool SortsFieldsWithoutWindow() const { return true; }
    virtual bool AllowsFullOuterJoins() const { return true; }
    // A procedure without arguments is written with "()".
    virtual bool WritesEmptyProcedureArguments() const { return true; }

    // Moves the pseudo-table's fields that name columns of table into table.
    void AbsorbTableFields(TQBTableDef& table, const std::vector<std::string>& columnNames) {
        FTables->AbsorbTableFields(table, columnNames);
    }
    std::string MakeUniqueName(std::string_view base, bool forced) const {
        return FTables->MakeUniqueName(base, forced);
    }

protected:
    virtual std::unique_ptr<TQBSQLScanner> CreateScanner();
    virtual std::unique_ptr<TQBTableDefs> CreateTables();
    virtual std::unique_ptr<TQBCriterions> CreateWhere();
    virtual std::unique_ptr<TQBCriterions> CreateHaving();
    virtual std::unique_ptr<TQBJoinDefs> CreateJoins();
    virtual std::string DefaultAggregatesText() const { return "SUM,MIN,MAX,AVG,COUNT"; }
    virtual bool IsJoinWord(std::string_view s) const;
    virtual void FillAggregates();
    virtual void FillOperators();

    // The state machine and its handlers. Each handler starts on the current token.
    virtual void Parse();
    virtual void ParseSelect();
    virtual void ParseDistinct();
    virtual void ParseReserved();
    virtual void ParseSelectField();
    virtual void ParseFields();
    virtual void ParseFrom();
    virtual void ParseTableRef();
    virtual void ParseProcParams(TQBTableDef& table);
    virtual void ParseJoin();
    virtual void ParseTables();
    virtual void ParseWhere();
    virtual void ParseGroupBy();
    virtual void ParseHaving();
    virtual void ParseOrderBy();
    virtual void ParseExtra();
    virtual void ParseCriteria(TQBCriterions& target);
    // Reads one expression into node; returns the table its qualifier names (fields only).
    virtual TQBTableDef* ParseExpression(TQBFunctionDef& node, int flags,
                                         const std::vector<std::string_view>& terminators,
                                         TQBTokenKind stopKinds);
    virtual int DefaultErrorCode(const std::string& token) const { return token.empty() ? 2 : 1; }

    // Clause texts for GetSQL, in the order they must be computed.
    std::string WhereSQL() const;
    std::string GroupBySQL();
    std::string HavingSQL() const;
    std::string OrderBySQL() const;
    // head followed by clauses, with a line break between them when head lacks one.
    static std::string JoinClauses(const std::string& head, const std::string& clauses);

    // Token helpers over the scanner.
    const std::string& Tok() const { return FScanner->Token(); }
    TQBTokenKind Kind() const { return FScanner->TokenKind(); }
    void NextToken() { FScanner->Advance(); }
    bool AtEnd() const { return (Kind() & qtkEnd) != 0; }
    bool IsKeywordToken(std::string_view word) const;
    bool IsDelimiterToken(char ch) const;
    // The current token is the "!" of a "!=" written without a blank inside.
    bool AtBangEquals();
    // The current token is CROSS followed by JOIN.
    bool AtCrossJoin();
    // The current token is a built-in the scanner counts as a keyword (EXTRACT, SUBSTRING,
    // TRIM, POSITION, the length functions) called with "(": the start of an expression.
    bool AtKeywordCall();
    // Text of a string or quoted-name token with its doubled quotes made single again.
    std::string TokenValue() const;
    // Sets the state after a clause from the token that follows it.
    void FollowClause(bool allowWhere, bool allowGroupBy);

    // Called by flavour constructors so that their own factories and lists take effect.
    void RecreateScanner();
    // Records that an option changed and tells the observers.
    void OptionsChanged();

    TQBParseState FState = psSelect;
    bool FValid = true;
    int FPresetErrorCode = 0;
    std::string FLastTableName;
    std::string FLastTableRef;
    TQBJoinType FLastJoinType = qjtInner;

private:
    void ParseCondition(TQBCriterion& criterion);
    // Reads the operands an operator asks for; false when the text does not fit it.
    bool ReadOperands(TQBCriterion& criterion, const TQBOperator& op);
    std::string ReadRawSubselect();
    // The current token as written into normalised expression text.
    std::string NormalisedToken() const;
    // The table a join side names when the side is a plain field of a table of the query.
    TQBTableDef* JoinSideTable(TQBFieldDef& side, TQBTableDef* table) const;
    void ReadGroupByList();
    void ReadOrderByList();

    // The steps of ParseExpression, over what it has read so far of the expression.
    struct TExpressionRead;
    enum class TAliasStep { qasNone, qasConsumed, qasError };
    bool AtTerminator(const std::vector<std::string_view>& terminators) const;
    TQBExpressionKind ExpressionKindOf(TQBTokenKind kind) const;
    bool EndsExpression(const TExpressionRead& read, TQBTokenKind tokenKind,
                        const std::vector<std::string_view>& terminators, TQBTokenKind stopKinds);
    // Reads "AS name" or a name right after the value; consumed when the token was part of it.
    TAliasStep ReadAliasToken(TExpressionRead& read, TQBTokenKind tokenKind);
    void ReadFirstToken(TExpressionRead& read, TQBFunctionDef& node, TQBTokenKind tokenKind);
    void ReadNextToken(TExpressionRead& read, TQBFunctionDef& node, TQBTokenKind tokenKind);
    void TrackSimpleName(TExpressionRead& read, TQBTokenKind tokenKind);
    // Writes the text, kind and arguments read into node; name is the simple name's last part.
    void StoreExpression(const TExpressionRead& read, TQBFunctionDef& node,
                         const std::string& name);
    // The table the qualifier names, created when asked and there is none.
    TQBTableDef* TableOfQualifier(const std::string& qualifier, bool createTables);

    // First, so that it outlives every collection that reports to it.
    mutable TQBModelNotifier FChanges{*this};
    std::unique_ptr<TQBSQLScanner> FScanner;
    std::unique_ptr<TQBTableDefs> FTables;
    std::unique_ptr<TQBCriterions> FWhere;
    std::unique_ptr<TQBCriterions> FHaving;
    std::unique_ptr<TQBGroupByItems> FGroupBy;
    std::unique_ptr<TQBOrderByItems> FOrderBy;
    TQBWordList FAggregates;
    std::unique_ptr<TQBOperators> FOperators;
    TQBScriptFormat FScriptFormat;
    std::unique_ptr<TQBJoinDefs> FJoins;
    bool FDistinct = false;
    bool FCaseSensitive = false;
    // Join condition sides are normalised so that the joined table is on the right.
    std::string FJoinedTableRef;
    // Whether the last ParseExpression read an explicit alias.
    bool FLastExpressionAlias = false;
};

// Space rule of normalised expression text between the previous token and the next one.
bool NeedSpace(std::string_view previous, std::string_view token, TQBTokenKind kind,
               TQBTokenKind previousKind);

} // namespace orv::qb
