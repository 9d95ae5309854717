#pragma once

#include <string>
#include <string_view>

namespace orv::qb {

// Character scanner over one text. Position is 1-based and points at the next unread
// character; Depth counts open parentheses outside quotes. Derived scanners supply Next and
// may change the character classes.
class TQBScanner {
public:
    TQBScanner();
    TQBScanner(const TQBScanner&) = delete;
    TQBScanner& operator=(const TQBScanner&) = delete;
    virtual ~TQBScanner() = default;

    virtual bool IsAlpha(char ch) const;
    virtual bool IsDelimiter(char ch) const;
    virtual bool IsDigit(char ch) const;
    virtual bool IsQuote(char ch) const;
    virtual bool IsBlank(char ch) const;
    // Reads the next token and restores the whole scanner state afterwards.
    virtual void Peek(std::string& token);
    virtual bool IsOpenBracket(char ch) const { return ch == '('; }
    virtual bool IsCloseBracket(char ch) const { return ch == ')'; }
    virtual void Reset();
    virtual void First(std::string& token);
    virtual void Next(std::string& token) = 0;
    virtual char ClosingQuote(char ch) const { return ch; }
    // Moves Position by n characters (back when negative), keeping quotes and depth in step.
    virtual void Skip(int n);

    // Stores the text and reads its first token.
    void SetText(std::string_view text);

    const std::string& Text() const { return FText; }
    int Position() const { return FPosition; }
    int Length() const { return FLength; }
    const std::string& Token() const { return FToken; }
    int Depth() const { return FDepth; }
    bool InQuote() const { return FInQuote; }
    char QuoteChar() const { return FQuoteChar; }

protected:
    // Whether Skip treats ch as a quote when moving in the given direction.
    virtual bool SkipCountsQuote(char ch, bool forward) const;

    std::string FText;
    int FPosition = 1;
    int FLength = 0;
    std::string FToken;
    int FDepth = 0;
    bool FInQuote = false;
    char FQuoteChar = 0;
};

} // namespace orv::qb
