/*
 * Implements the base character classes and the position, quote and bracket bookkeeping of a
 * scanner whose Next comes from derived classes. SetText stores the text and calls First, which
 * resets the state and reads one token through Next. Peek runs Next and then puts back token,
 * position, quote state and depth. Skip moves the position by characters and keeps the quote and
 * depth fields in step with what it passes. The classes are virtual so that a derived scanner can
 * change them.
 */
#include "querybuilder/TQBScanner.h"

#include <array>

namespace orv::qb {

TQBScanner::TQBScanner() {
    // The call is qualified, so the base Reset runs here; a constructor would not reach a derived
    // override in any case.
    TQBScanner::Reset();
}

bool TQBScanner::IsAlpha(char ch) const {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

bool TQBScanner::IsDelimiter(char ch) const {
    // Built once, on the first call, as a 256-entry table indexed by byte value.
    static const auto table = [] {
        std::array<bool, 256> delimiters{};
        for (const char* p = ".,/\\;:(){}[]*+-<=>!~\r"; *p; ++p)
            delimiters[static_cast<unsigned char>(*p)] = true;
        return delimiters;
    }();
    // The cast to unsigned char keeps bytes above 127 from turning into negative indexes.
    return table[static_cast<unsigned char>(ch)];
}

bool TQBScanner::IsDigit(char ch) const {
    return ch >= '0' && ch <= '9';
}

bool TQBScanner::IsQuote(char ch) const {
    return ch == '\'' || ch == '"';
}

bool TQBScanner::IsBlank(char ch) const {
    return ch == ' ' || ch == '\t';
}

void TQBScanner::Peek(std::string& token) {
    // Only these five base fields are restored, so anything else a derived Next changes stays
    // changed after a peek.
    const std::string savedToken = FToken;
    const int savedPosition = FPosition;
    const bool savedInQuote = FInQuote;
    const char savedQuoteChar = FQuoteChar;
    const int savedDepth = FDepth;
    Next(token);
    FToken = savedToken;
    FPosition = savedPosition;
    FInQuote = savedInQuote;
    FQuoteChar = savedQuoteChar;
    FDepth = savedDepth;
}

void TQBScanner::Reset() {
    FToken.clear();
    // The position is 1-based, so 1 points at the first character and Length + 1 means nothing is
    // left to read.
    FPosition = 1;
    FInQuote = false;
    FQuoteChar = 0;
    FDepth = 0;
}

void TQBScanner::First(std::string& token) {
    Reset();
    Next(token);
}

bool TQBScanner::SkipCountsQuote(char ch, bool) const {
    return IsQuote(ch);
}

// The token is cleared because a skip leaves no current token. Going forward reads a character and
// then advances; going back steps first and then reads. Both stop quietly at either end. For
// example, "(a)" from position 1 with Skip(3) gives depth +1 and then -1, and ends at position 4
// with depth 0.
void TQBScanner::Skip(int n) {
    FToken.clear();
    const bool forward = n > 0;
    for (int step = 0; step < (forward ? n : -n); ++step) {
        char ch;
        if (forward) {
            if (FPosition > FLength)
                break;
            ch = FText[FPosition - 1];
            ++FPosition;
        } else {
            if (FPosition <= 1)
                break;
            --FPosition;
            ch = FText[FPosition - 1];
        }
        if (SkipCountsQuote(ch, forward)) {
            // With no open quote, any quote opens one. Moving forward, the span ends at
            // ClosingQuote of the opener; moving back, it ends at the same character that was met
            // first.
            if (FQuoteChar == 0) {
                FQuoteChar = ch;
                FInQuote = true;
            } else if ((forward && ch == ClosingQuote(FQuoteChar)) ||
                       (!forward && ch == FQuoteChar)) {
                FQuoteChar = 0;
                FInQuote = false;
            }
            continue;
        }
        // Brackets inside a quoted span leave depth unchanged.
        if (FInQuote)
            continue;
        if (IsOpenBracket(ch))
            FDepth += forward ? 1 : -1;
        else if (IsCloseBracket(ch))
            FDepth += forward ? -1 : 1;
    }
}

void TQBScanner::SetText(std::string_view text) {
    FText.assign(text);
    FLength = static_cast<int>(FText.size());
    std::string token;
    // The local token is discarded; what remains is the scanner state that Next leaves behind.
    First(token);
}

} // namespace orv::qb
