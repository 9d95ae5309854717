/*
 * Tests how TQBSQLScanner and its subclass TQBIBScanner split text into tokens and classify them,
 * how they track line, column, blanks and bracket depth, how saved state and Skip let reading step
 * back, what an unterminated string raises, and when names get quoted. The Tokens helper starts a
 * scanner with SetText and calls Advance until a token carries the qtkEnd bit, recording each text
 * and kind pair so that whole token lists can be compared. Token kinds are bit flags, so one token
 * may carry several of them, such as identifier and string for a quoted name.
 */
#include "querybuilder/TQBSQLScanner.h"

#include "querybuilder/EQBParserError.h"
#include "querybuilder/QBStringUtils.h"
#include "querybuilder/TQBIBScanner.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orv::qb {
namespace {

// One scanned token as text plus kind bits; the defaulted equality lets EXPECT_EQ compare whole
// vectors of tokens.
struct TToken {
    std::string Text;
    TQBTokenKind Kind;
    bool operator==(const TToken&) const = default;
};

// gtest uses this printer in failure messages; the kind is shown in hex because it is a set of
// flag bits, and std::dec puts the stream back to decimal afterwards.
std::ostream& operator<<(std::ostream& out, const TToken& token) {
    return out << "'" << token.Text << "':0x" << std::hex << token.Kind << std::dec;
}

// The end token is recorded too, because each token is pushed before the qtkEnd check. The guard
// of 100 ends the loop even if the scanner never reports an end, so such a case shows a cut-off
// list instead of hanging.
std::vector<TToken> Tokens(TQBSQLScanner& scanner, const std::string& text) {
    std::vector<TToken> tokens;
    scanner.SetText(text);
    for (int guard = 0; guard < 100; ++guard) {
        tokens.push_back({scanner.Token(), scanner.TokenKind()});
        // The end is tested as a bit, not by equality, because a ';' token carries qtkEnd with its
        // own text, as the SemicolonEnds case expects.
        if (scanner.TokenKind() & qtkEnd)
            break;
        scanner.Advance();
    }
    return tokens;
}

// Name becomes the gtest case name through the lambda that closes the instantiation, so it must be
// a valid identifier and unique.
struct TScanCase {
    const char* Name;
    std::string Text;
    std::vector<TToken> Expected;
};

class ScannerTokens : public ::testing::TestWithParam<TScanCase> {};

TEST_P(ScannerTokens, SplitsAndClassifies) {
    TQBSQLScanner scanner;
    EXPECT_EQ(Tokens(scanner, GetParam().Text), GetParam().Expected);
}

// Short aliases keep the expected tables readable; an expected kind of 0 means the token matched
// no class at all.
constexpr TQBTokenKind kw = qtkKeyword, id = qtkIdentifier, dl = qtkDelimiter, in = qtkInteger,
                       end = qtkEnd, str = qtkString, cmp = qtkComparison, fn = qtkFunction,
                       ar = qtkArithmetic;

INSTANTIATE_TEST_SUITE_P(
    Cases, ScannerTokens,
    ::testing::Values(
        TScanCase{
            "SelectList",
            "SELECT a,b FROM t",
            {{"SELECT", kw}, {"a", id}, {",", dl}, {"b", id}, {"FROM", kw}, {"t", id}, {"", end}}},
        TScanCase{"Comparisons",
                  "x<=1 x<>1 x!=1",
                  {{"x", id},
                   {"<=", cmp},
                   {"1", in},
                   {"x", id},
                   {"<>", cmp},
                   {"1", in},
                   {"x", id},
                   {"!", dl},
                   {"=", cmp},
                   {"1", in},
                   {"", end}}},
        TScanCase{"Decimals",
                  "12.50) 12.a t.f",
                  {{"12.50", qtkDecimal},
                   {")", dl},
                   {"12", in},
                   {".", dl},
                   {"a", id},
                   {"t", id},
                   {".", dl},
                   {"f", id},
                   {"", end}}},
        TScanCase{"StringsKeepDoubledQuotes",
                  "'it''s' '' 'a'",
                  {{"it''s", str}, {"", str}, {"a", str}, {"", end}}},
        TScanCase{"QuotedNames",
                  "\"Order Date\" \"a.b c\" \"a.b\"",
                  {{"Order Date", id | str}, {"a.b c", str}, {"\"a.b\"", id | str}, {"", end}}},
        TScanCase{"FunctionsAndArithmetic",
                  "count(*) a||b a || b -1",
                  {{"count", fn},
                   {"(", dl},
                   {"*", dl | ar},
                   {")", dl},
                   {"a||b", 0},
                   {"a", id},
                   {"||", ar},
                   {"b", id},
                   {"-", dl | ar},
                   {"1", in},
                   {"", end}}},
        TScanCase{"SemicolonEnds", "a;b", {{"a", id}, {";", end}}},
        TScanCase{
            "NoComments",
            "--x /*",
            {{"-", dl | ar}, {"-", dl | ar}, {"x", id}, {"/", dl | ar}, {"*", dl | ar}, {"", end}}},
        TScanCase{"UnknownCharacters",
                  "ab$c na\xC3\xAFve \"ab$c\"",
                  {{"ab$c", 0}, {"na\xC3\xAFve", 0}, {"ab$c", id | str}, {"", end}}},
        TScanCase{"QuotedTextIsNeverAnOperator",
                  "'-' ';' '='",
                  {{"-", str}, {";", str}, {"=", str}, {"", end}}},
        TScanCase{"BooleanWords",
                  "True false",
                  {{"True", qtkBoolean}, {"false", qtkBoolean}, {"", end}}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ScannerPosition, LineAndColumnOfTokens) {
    TQBSQLScanner scanner;
    scanner.SetText("SELECT\r\n  x");
    scanner.Advance();
    EXPECT_EQ(scanner.Token(), "x");
    EXPECT_EQ(scanner.Line(), 2);
    EXPECT_EQ(scanner.Column(), 4);
    EXPECT_EQ(scanner.Column() - static_cast<int>(scanner.Token().size()), 3);
    EXPECT_EQ(scanner.BlankCount(), 3);

    // A bare LF ends a line too; a CR alone is a delimiter.
    scanner.SetText("a\n b\rc");
    scanner.Advance();
    EXPECT_EQ(scanner.Token(), "b");
    EXPECT_EQ(scanner.Line(), 2);
    EXPECT_EQ(scanner.Column(), 3);
    // The CR is not skipped as a blank, so it comes back as a delimiter token of its own before
    // 'c'.
    scanner.Advance();
    EXPECT_EQ(scanner.Token(), "\r");
    EXPECT_EQ(scanner.TokenKind(), qtkDelimiter);
}

// PeekKind reports the kind of the next token ('(' here) without moving: position, current token,
// column and depth match the state saved before the peek.
TEST(ScannerPosition, PeekRestoresEverything) {
    TQBSQLScanner scanner;
    scanner.SetText("a  (b)");
    const TQBScannerState before = scanner.SaveState();
    EXPECT_EQ(scanner.PeekKind(), qtkDelimiter);
    const TQBScannerState after = scanner.SaveState();
    EXPECT_EQ(after.Position, before.Position);
    EXPECT_EQ(after.Token, "a");
    EXPECT_EQ(after.Column, before.Column);
    EXPECT_EQ(after.Depth, before.Depth);
    scanner.Advance();
    EXPECT_EQ(scanner.Token(), "(");
    // The blanks counted are the two spaces between 'a' and '('; Depth counts open brackets, 1
    // after '(' and back to 0 two Advances later, after ')'.
    EXPECT_EQ(scanner.BlankCount(), 2);
    EXPECT_EQ(scanner.Depth(), 1);
    scanner.Advance();
    scanner.Advance();
    EXPECT_EQ(scanner.Depth(), 0);
}

// Positions are 1-based: after reading NOT the position is 7, Skip(-3) moves it back to 4 where
// NOT begins, and the next Advance reads NOT again.
TEST(ScannerPosition, SkipBackReadsTheSameWordAgain) {
    TQBSQLScanner scanner;
    scanner.SetText("IS NOT NULL");
    scanner.Advance();
    EXPECT_EQ(scanner.Token(), "NOT");
    scanner.Skip(-3);
    EXPECT_EQ(scanner.Position(), 4);
    scanner.Advance();
    EXPECT_EQ(scanner.Token(), "NOT");
}

// The partial text 'abc' is returned as the current token first; the error comes only from the
// Advance that tries to move past it. Code 3 is the unterminated-string code whose message the
// parser tests check too.
TEST(ScannerErrors, UnterminatedStringRaisesAtTheEnd) {
    TQBSQLScanner scanner;
    scanner.SetText("x = 'abc");
    scanner.Advance();
    scanner.Advance();
    EXPECT_EQ(scanner.Token(), "abc");
    try {
        scanner.Advance();
        FAIL() << "no error";
    } catch (const EQBParserError& error) {
        EXPECT_EQ(error.ErrorCode(), 3);
        EXPECT_STREQ(error.what(), "Unterminated string.");
        EXPECT_EQ(error.Line(), 1);
    }
    // SetText scans the first token straight away, so text that is only an open quote already
    // throws there.
    EXPECT_THROW(scanner.SetText("'"), EQBParserError);
}

struct TQuoteCase {
    std::string Name;
    bool NeedsQuoting;
    std::string Quoted;
};

class ScannerQuoting : public ::testing::TestWithParam<TQuoteCase> {};

// Both calls must agree: a name that needs no quoting comes back from QuoteName unchanged.
TEST_P(ScannerQuoting, QuotesOnlyWhatNeedsIt) {
    TQBSQLScanner scanner;
    EXPECT_EQ(scanner.NeedsQuoting(GetParam().Name), GetParam().NeedsQuoting);
    EXPECT_EQ(scanner.QuoteName(GetParam().Name), GetParam().Quoted);
}

// A keyword (ORDER) or function name (count) is quoted; in a qualified name only the part after
// the dot is quoted; a leading digit needs quotes; '*' and an already quoted name stay as they
// are; an inner double quote is doubled; the empty name stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScannerQuoting,
    ::testing::Values(TQuoteCase{"Name", false, "Name"}, TQuoteCase{"ORDER", true, "\"ORDER\""},
                      TQuoteCase{"count", true, "\"count\""},
                      TQuoteCase{"T.My Field", true, "T.\"My Field\""},
                      TQuoteCase{"1abc", true, "\"1abc\""}, TQuoteCase{"*", false, "*"},
                      TQuoteCase{"\"ok\"", false, "\"ok\""}, TQuoteCase{"a\"b", true, "\"a\"\"b\""},
                      TQuoteCase{"", false, ""}));

// QuoteNamePart drops quotes that the bare part would not need and keeps them around a part with a
// space. After SetQuoteIdentifiers(false) QuoteName leaves even a spaced name bare, while
// QuoteString still adds single quotes unless the text already has them.
TEST(ScannerQuoting, NamePartDropsRedundantQuotes) {
    TQBSQLScanner scanner;
    EXPECT_EQ(scanner.QuoteNamePart("\"abc\""), "abc");
    EXPECT_EQ(scanner.QuoteNamePart("\"a b\""), "\"a b\"");
    scanner.SetQuoteIdentifiers(false);
    EXPECT_EQ(scanner.QuoteName("a b"), "a b");
    EXPECT_EQ(scanner.QuoteString("x"), "'x'");
    EXPECT_EQ(scanner.QuoteString("'x'"), "'x'");
}

// Lists are matched without regard to letter case, and each scanner has its own: CROSS is no
// keyword of the base scanner, TQBIBScanner knows names with '$' and gen_id, and it does not take
// True as a boolean word.
TEST(ScannerLists, LookupsIgnoreCase) {
    TQBSQLScanner scanner;
    EXPECT_TRUE(scanner.IsKeyword("varchar"));
    EXPECT_FALSE(scanner.IsKeyword("CROSS"));
    EXPECT_TRUE(scanner.IsFunction("Avg"));
    TQBIBScanner ib;
    EXPECT_TRUE(ib.IsKeyword("rdb$db_key"));
    EXPECT_TRUE(ib.IsFunction("gen_id"));
    EXPECT_FALSE(ib.IsBoolean("True"));
}

// Every word of a flavour's keyword list, in either letter case, is scanned as one keyword
// token, and a name spelt like it is quoted.
TEST(ScannerLists, EveryKeywordIsScannedAsAKeywordAndQuotedAsAName) {
    TQBSQLScanner base;
    TQBIBScanner firebird;
    // The subclass is reached through a base pointer, so the loop body makes the same calls on
    // both scanners.
    for (TQBSQLScanner* scanner : {&base, static_cast<TQBSQLScanner*>(&firebird)}) {
        ASSERT_FALSE(scanner->Keywords().Words().empty());
        for (const std::string& word : scanner->Keywords().Words()) {
            for (const std::string& text : {word, LowerCase(word)}) {
                const std::vector<TToken> tokens = Tokens(*scanner, text);
                // Exactly two tokens, the keyword and the end token, shows the word was not split.
                ASSERT_EQ(tokens.size(), 2u) << text;
                EXPECT_TRUE(tokens[0].Kind & qtkKeyword) << text;
                EXPECT_EQ(tokens[0].Text, text);
            }
            // Every keyword used as a name must be changed by QuoteName.
            EXPECT_NE(scanner->QuoteName(word), word) << word;
        }
    }
}

// Whole words only: a name that merely starts or ends like a keyword is a plain identifier.
TEST(ScannerLists, FirebirdKeywordsAreWholeWords) {
    TQBIBScanner scanner;
    for (const char* word : {"FIRST", "SKIP", "ROWS", "CONTAINING", "STARTING", "ROLE"})
        EXPECT_TRUE(scanner.IsKeyword(word)) << word;
    for (const char* name : {"FIRST_NAME", "FIRSTNAME", "SKIPPED", "ROWS_SEEN", "NAME", "CROSS"}) {
        EXPECT_FALSE(scanner.IsKeyword(name)) << name;
        // Such names also scan as one identifier token and are left unquoted.
        EXPECT_EQ(Tokens(scanner, name), (std::vector<TToken>{{name, id}, {"", end}}));
        EXPECT_EQ(scanner.QuoteName(name), name);
    }
}

// In the default dialect unquoted names are folded to upper case while keywords keep the case
// written; a double-quoted name keeps its case and is an identifier without the string bit.
// QuoteName quotes a name whose case differs from upper case, a keyword such as DATE, and a part
// with a space.
TEST(IBScanner, LetterCaseAndQuotesFollowTheDialect) {
    TQBIBScanner scanner;
    EXPECT_EQ(Tokens(scanner, "select t.name, \"Name\", 'x' from rdb$relations"),
              (std::vector<TToken>{{"select", kw},
                                   {"T", id},
                                   {".", dl},
                                   {"NAME", id},
                                   {",", dl},
                                   {"Name", id},
                                   {",", dl},
                                   {"x", str},
                                   {"from", kw},
                                   {"RDB$RELATIONS", id},
                                   {"", end}}));
    EXPECT_EQ(scanner.QuoteName("Name"), "\"Name\"");
    EXPECT_EQ(scanner.QuoteName("NAME"), "NAME");
    EXPECT_EQ(scanner.QuoteName("DATE"), "\"DATE\"");
    EXPECT_EQ(scanner.QuoteName("T.first name"), "T.\"first name\"");

    // In dialect 1 double-quoted text is a string, and QuoteName replaces a space with '_' and
    // upper-cases the name instead of quoting; DATE is left bare there.
    scanner.SetDialect(qibDialect1);
    EXPECT_EQ(Tokens(scanner, "\"a b\" x"),
              (std::vector<TToken>{{"a b", str}, {"X", id}, {"", end}}));
    EXPECT_EQ(scanner.QuoteName("first name"), "FIRST_NAME");
    EXPECT_EQ(scanner.QuoteName("DATE"), "DATE");
}

} // namespace
} // namespace orv::qb
