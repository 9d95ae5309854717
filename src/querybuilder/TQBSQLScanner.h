#pragma once

#include "querybuilder/TQBScanner.h"
#include "querybuilder/TQBWordList.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv::qb {

// Kind flags of a token; a token may carry several.
using TQBTokenKind = std::uint16_t;
enum : TQBTokenKind {
    qtkKeyword = 0x0001,
    qtkFunction = 0x0002,
    qtkDelimiter = 0x0004,
    qtkInteger = 0x0008,
    qtkDecimal = 0x0010,
    qtkString = 0x0020,
    qtkQuote = 0x0040,
    qtkBlank = 0x0080,
    qtkLineBreak = 0x0100,
    qtkEnd = 0x0200,
    qtkIdentifier = 0x0400,
    qtkArithmetic = 0x0800,
    qtkComparison = 0x1000,
    qtkBoolean = 0x2000,
    qtkSymbol = 0x4000,
};

// Kinds that can start a value: function, integer, decimal, string, identifier, boolean.
inline constexpr TQBTokenKind qtkValueStartMask = 0x243A;

// Everything the scanner changes while reading, so a reader can step back exactly.
struct TQBScannerState {
    int Position = 1;
    std::string Token;
    int Depth = 0;
    bool InQuote = false;
    char QuoteChar = 0;
    TQBTokenKind TokenKind = 0;
    TQBTokenKind PeekedKind = 0;
    int Line = 1;
    int Column = 1;
    int BlankCount = 0;
    bool EmptyStringPending = false;
    char TokenQuote = 0;
    bool TokenRequoted = false;
    long TokenNumber = 0;
};

// The SQL tokeniser: classifies every token, counts lines and columns, keeps the word lists
// that decide keywords and function names, and knows when a name must be quoted.
// Blanks, line breaks and quote characters are never returned to callers.
class TQBSQLScanner : public TQBScanner {
public:
    TQBSQLScanner();

    void Peek(std::string& token) override;
    void Reset() override;
    void Next(std::string& token) override;
    void Skip(int n) override;

    // Peeks and returns the kind of the next token.
    TQBTokenKind PeekKind();
    // Convenience: reads the next token into Token and returns its kind.
    TQBTokenKind Advance();

    virtual bool IsArithmetic(std::string_view s) const;
    virtual bool IsSymbol(std::string_view s) const;
    virtual bool IsComparison(std::string_view s) const;
    virtual bool IsIdentChar(char ch) const;
    virtual bool IsIdentifier(std::string_view s) const;
    virtual bool IsNumber(std::string_view s) const;
    virtual bool IsBoolean(std::string_view s) const;
    virtual bool IsKeyword(std::string_view s) const;
    virtual bool IsFunction(std::string_view s) const;
    // Whether a quote character closes the run, given the token so far and the next character.
    virtual bool ClosingQuoteParity(char ch, std::string_view token, char next,
                                    char quoteChar) const;
    virtual char IdentQuoteChar() const { return '"'; }
    virtual bool QuoteAliases() const { return FQuoteAliases; }
    virtual bool QuoteIdentifiers() const { return FQuoteIdentifiers; }
    virtual char StringQuoteChar() const { return '\''; }
    virtual std::string DefaultKeywordsText() const;
    virtual std::string DefaultFunctionsText() const;
    virtual std::string DefaultArithmeticText() const;
    virtual std::string DefaultSymbolsText() const;
    virtual std::string DefaultComparisonText() const;
    virtual std::string StripIdentQuotes(std::string_view s) const;
    virtual void FillKeywords();
    virtual void FillFunctions();
    virtual void FillArithmetic();
    virtual void FillSymbols();
    virtual void FillComparison();
    virtual void SetDefaultBooleanTexts();
    virtual std::string RequoteDottedIdentifier(std::string_view s, bool inQuote) const;
    virtual bool NeedsQuoting(std::string_view s) const;
    virtual std::string QuoteName(std::string_view s) const;
    virtual std::string QuoteNamePart(std::string_view s) const;
    virtual std::string QuoteString(std::string_view s) const;
    virtual bool IsIdentQuote(char ch) const { return ch == '"'; }

    TQBTokenKind TokenKind() const { return FTokenKind; }
    TQBTokenKind PeekedKind() const { return FPeekedKind; }
    // Blanks before the token the last Peek saw.
    int PeekedBlankCount() const { return FPeekedBlankCount; }
    int Line() const { return FLine; }
    int Column() const { return FColumn; }
    int BlankCount() const { return FBlankCount; }
    bool EmptyStringPending() const { return FEmptyStringPending; }
    // Quote character of the run the current token was read in; 0 for an unquoted token.
    char TokenQuote() const { return FTokenQuote; }
    // Whether the current token is a dotted name read in quotes and wrapped in them again.
    bool TokenRequoted() const { return FTokenRequoted; }
    // Counts the tokens returned since the text was set; readers use it to see progress.
    long TokenNumber() const { return FTokenNumber; }

    void SetQuoteIdentifiers(bool value) { FQuoteIdentifiers = value; }
    void SetQuoteAliases(bool value) { FQuoteAliases = value; }
    const std::string& BooleanText(bool trueText) const {
        return trueText ? FTrueText : FFalseText;
    }
    void SetBooleanText(bool trueText, std::string text);

    TQBWordList& Keywords() { return FKeywords; }
    const TQBWordList& Keywords() const { return FKeywords; }
    TQBWordList& Functions() { return FFunctions; }
    const TQBWordList& Functions() const { return FFunctions; }
    TQBWordList& SymbolOperators() { return FSymbolOperators; }
    const TQBWordList& SymbolOperators() const { return FSymbolOperators; }
    TQBWordList& ComparisonOperators() { return FComparisonOperators; }
    const TQBWordList& ComparisonOperators() const { return FComparisonOperators; }
    TQBWordList& ArithmeticOperators() { return FArithmeticOperators; }
    const TQBWordList& ArithmeticOperators() const { return FArithmeticOperators; }

    TQBScannerState SaveState() const;
    void RestoreState(const TQBScannerState& state);

    // The tokeniser reads character classes from a table built from the virtual tests when
    // a text is set; a flavour whose classes change (a new dialect) calls this.
    void InvalidateCharClasses() { FCharClassesValid = false; }

protected:
    bool SkipCountsQuote(char ch, bool forward) const override;
    // The part of NeedsQuoting that looks at characters only: -1 no, 1 yes, 0 undecided.
    int QuotingByCharacters(std::string_view s) const;
    // Fills every list from its default text; flavours call it again from their constructor
    // so that their own defaults apply.
    void InitLists();

    TQBWordList FKeywords;
    TQBWordList FFunctions;
    TQBWordList FSymbolOperators;
    TQBWordList FComparisonOperators;
    TQBWordList FArithmeticOperators;
    std::string FTrueText;
    std::string FFalseText;

private:
    enum : std::uint8_t {
        ccQuote = 1,
        ccIdentQuote = 2,
        ccDelimiter = 4,
        ccBlank = 8,
        ccDigit = 16,
        ccAlpha = 32,
        ccIdentChar = 64,
    };
    void BuildCharClasses();
    bool HasClass(char ch, std::uint8_t mask) const {
        return (FCharClasses[static_cast<unsigned char>(ch)] & mask) != 0;
    }
    void ScanOneToken(std::string& token);
    bool ClosesRun(char ch, std::string_view token) const;
    // Longest run from the current position that is an entry of the list, or 0.
    int MatchOperator(const TQBWordList& list) const;

    TQBTokenKind FTokenKind = 0;
    TQBTokenKind FPeekedKind = 0;
    int FPeekedBlankCount = 0;
    int FLine = 1;
    int FColumn = 1;
    int FBlankCount = 0;
    bool FEmptyStringPending = false;
    bool FQuoteIdentifiers = true;
    bool FQuoteAliases = false;
    char FTokenQuote = 0;
    bool FTokenRequoted = false;
    long FTokenNumber = 0;
    std::array<std::uint8_t, 256> FCharClasses{};
    bool FCharClassesValid = false;
};

} // namespace orv::qb
