/*
 * Specialises the base SQL scanner for the InterBase/Firebird flavour by overriding its character
 * tests, quoting rules and default word lists. FDialect decides what the double quote means: the
 * single quote always opens a string, while the double quote opens a string in dialect 1 and a
 * quoted name in dialect 3. Unquoted names are folded to capitals, and in dialect 1 QuoteName
 * never adds quotes; it only makes the name fit. SetDialect and the constructor both invalidate
 * the character classes, so a dialect change reaches the quote tests.
 */
#include "querybuilder/TQBIBScanner.h"

#include "querybuilder/QBStringUtils.h"

namespace orv::qb {

namespace {

// Comma-separated reserved words, returned by DefaultKeywordsText as this flavour's default
// keyword list; NeedsQuoting quotes any name that IsKeyword finds.
constexpr const char* kKeywords =
    "ACTION,ACTIVE,ADD,ADMIN,AFTER,ALL,ALTER,AND,OR,ANY,AS,ASC,ASCENDING,AT,AUTO,AUTODDL,"
    "BASED,BASENAME,BASE_NAME,BEFORE,BEGIN,BETWEEN,BLOB,BLOBEDIT,BREAK,BUFFER,BY,CACHE,"
    "CASCADE,CHAR,CHARACTER,CHARACTER_LENGTH,CHAR_LENGTH,CHECK,CHECK_POINT_LEN,"
    "CHECK_POINT_LENGTH,COLLATE,COLLATION,COLUMN,COMMIT,COMMITTED,COMPILETIME,COMPUTED,CLOSE,"
    "CONDITIONAL,CONNECT,CONSTRAINT,CONTAINING,CONTINUE,CREATE,CSTRING,CURRENT,CURRENT_DATE,"
    "CURRENT_ROLE,CURRENT_TIME,CURRENT_TIMESTAMP,CURRENT_USER,CURSOR,DATABASE,DATE,DAY,"
    "DB_KEY,DEBUG,DEC,DECIMAL,DECLARE,DEFAULT,DELETE,DESC,DESCENDING,DESCRIBE,DESCRIPTOR,"
    "DISCONNECT,DISPLAY,DISTINCT,DO,DOMAIN,DOUBLE,DROP,ECHO,EDIT,ELSE,END,ENTRY_POINT,ESCAPE,"
    "EVENT,EXCEPTION,EXECUTE,EXISTS,EXIT,EXTERN,EXTERNAL,EXTRACT,FETCH,FILE,FILTER,FIRST,"
    "FLOAT,FOR,FOREIGN,FOUND,FREE_IT,FROM,FULL,FUNCTION,GDSCODE,GENERATOR,GLOBAL,GOTO,GRANT,"
    "GROUP,GROUP_COMMIT_WAIT,GROUP_COMMIT_WAIT_TIME,HAVING,HELP,HOUR,IF,IMMEDIATE,IN,"
    "INACTIVE,INDEX,INDICATOR,INIT,INNER,INPUT,INPUT_TYPE,INSERT,INT,INTEGER,INTO,IS,"
    "ISOLATION,ISQL,JOIN,KEY,LC_MESSAGES,LC_TYPE,LEFT,LENGTH,LEV,LEVEL,LIKE,LOGFILE,"
    "LOG_BUFFER_SIZE,LOG_BUF_SIZE,LONG,MANUAL,MAXIMUM,MAXIMUM_SEGMENT,MAX_SEGMENT,MERGE,"
    "MESSAGE,MINIMUM,MINUTE,MODULE_NAME,MONTH,NAMES,NATIONAL,NATURAL,NCHAR,NO,NOAUTO,NOT,"
    "NULL,NUMERIC,NUM_LOG_BUFS,NUM_LOG_BUFFERS,OCTET_LENGTH,OF,ON,ONLY,OPEN,OPTION,ORDER,"
    "OUTER,OUTPUT,OUTPUT_TYPE,OVERFLOW,PAGE,PAGELENGTH,PAGES,PAGE_SIZE,PARAMETER,PASSWORD,"
    "PLAN,POSITION,POST_EVENT,PRECISION,PREPARE,PROCEDURE,PROTECTED,PRIMARY,PRIVILEGES,"
    "PUBLIC,QUIT,RAW_PARTITIONS,RDB$DB_KEY,READ,REAL,RECORD_VERSION,RECREATE,REFERENCES,"
    "RELEASE,RESERV,RESERVING,RESTRICT,RETAIN,RETURN,RETURNING_VALUES,RETURNS,REVOKE,RIGHT,"
    "ROLE,ROLLBACK,RUNTIME,SCHEMA,SECOND,SEGMENT,SELECT,SET,SHADOW,SHARED,SHELL,SHOW,"
    "SINGULAR,SIZE,SKIP,SMALLINT,SNAPSHOT,SOME,SORT,SQLCODE,SQLERROR,SQLWARNING,STABILITY,"
    "STARTING,STARTS,STATEMENT,STATIC,STATISTICS,SUBSTRING,SUB_TYPE,SUSPEND,TABLE,TERMINATOR,"
    "THEN,TIME,TIMESTAMP,TO,TRANSACTION,TRANSLATE,TRANSLATION,TRIGGER,TRIM,TYPE,UNCOMMITTED,"
    "UNION,UNIQUE,UPDATE,USER,USING,VALUE,VALUES,VARCHAR,VARIABLE,VARYING,VERSION,VIEW,WAIT,"
    "WEEKDAY,WHEN,WHENEVER,WHERE,WHILE,WITH,WORK,WRITE,YEAR,YEARDAY,ROWS,PERCENT,TIES";

} // namespace

TQBIBScanner::TQBIBScanner() {
    // Called here, where virtual calls reach this class's overrides, so the lists are built from
    // this flavour's Default...Text results and not the base ones.
    InitLists();
    // The character tests below differ from the base ones, so any character classification worked
    // out earlier has to be redone.
    InvalidateCharClasses();
}

bool TQBIBScanner::IsAlpha(char ch) const {
    // Only capitals count as letters here, so 'a' returns false.
    return ch >= 'A' && ch <= 'Z';
}

bool TQBIBScanner::IsIdentChar(char ch) const {
    // Adds '$' so a name such as RDB$DB_KEY reads as one identifier.
    return TQBSQLScanner::IsIdentChar(ch) || ch == '$';
}

bool TQBIBScanner::IsQuote(char ch) const {
    // In dialect 1, "abc" is a string literal; in dialect 3, the same text is a quoted name (see
    // IsIdentQuote).
    return ch == '\'' || (FDialect == qibDialect1 && ch == '"');
}

bool TQBIBScanner::IsIdentQuote(char ch) const {
    // In dialect 1 no character is a name quote, so NeedsQuoting's first test can only hold in
    // dialect 3.
    return FDialect == qibDialect3 && ch == '"';
}

std::string TQBIBScanner::StripIdentQuotes(std::string_view s) const {
    // Folds the name to capitals, the form in which the server reads unquoted names.
    return UpperCase(s);
}

std::string TQBIBScanner::RequoteDottedIdentifier(std::string_view s, bool inQuote) const {
    // Unquoted dotted names are folded to capitals whole; quoted text goes to the base rule.
    if (!inQuote)
        return UpperCase(s);
    return TQBSQLScanner::RequoteDottedIdentifier(s, inQuote);
}

bool TQBIBScanner::NeedsQuoting(std::string_view s) const {
    // A size above 1 keeps a lone '"' from counting as a name that is already enclosed.
    if (s.size() > 1 && IsIdentQuote(s.front()) && IsIdentQuote(s.back()))
        return false;
    if (IsKeyword(s) || IsFunction(s))
        return true;
    // With this scanner's letters ("A" to "Z") and name characters (with "$"), a name that
    // the character test lets through is an identifier and needs no quotes.
    return QuotingByCharacters(s) > 0;
}

// In dialect 3 names get the base quoting. In dialect 1 they cannot be quoted, so they are put in
// capitals with blanks turned to underscores, e.g. "order date" becomes "ORDER_DATE".
std::string TQBIBScanner::QuoteName(std::string_view s) const {
    if (FDialect == qibDialect3)
        return TQBSQLScanner::QuoteName(s);
    std::string name = UpperCase(s);
    for (char& ch : name)
        if (IsBlank(ch))
            ch = '_';
    return name;
}

std::string TQBIBScanner::QuoteNamePart(std::string_view s) const {
    if (FDialect == qibDialect3)
        return TQBSQLScanner::QuoteNamePart(s);
    // In dialect 1 a single part of a dotted name is treated like a whole name.
    return QuoteName(s);
}

std::string TQBIBScanner::DefaultKeywordsText() const {
    return kKeywords;
}

std::string TQBIBScanner::DefaultFunctionsText() const {
    return "AVG,CAST,COUNT,GEN_ID,MAX,MIN,SUM,UPPER";
}

void TQBIBScanner::SetDefaultBooleanTexts() {
    // This flavour has no words for boolean literals, so both texts stay empty.
    FTrueText.clear();
    FFalseText.clear();
}

} // namespace orv::qb
