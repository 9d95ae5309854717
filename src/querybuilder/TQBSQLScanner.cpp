/*
 * Tokenises SQL text one character at a time, using a per-byte class table built from the virtual
 * character tests. Each token is classified with bit flags, and the scanner tracks line, column,
 * bracket depth and the blanks skipped before each token. Next loops over ScanOneToken, dropping
 * blank, line-break and quote tokens, and then adjusts the depth, kind and quoting of the token it
 * returns. Peek and SaveState/RestoreState preserve the fields scanning changes. The quoting
 * helpers use the word lists and character tests to decide when a name needs identifier quotes.
 */
#include "querybuilder/TQBSQLScanner.h"

#include "querybuilder/EQBParserError.h"
#include "querybuilder/QBStringUtils.h"

namespace orv::qb {

namespace {

// This is the default keyword list; FillKeywords reads it through DefaultKeywordsText, so a
// flavour can replace it by overriding that method.
constexpr const char* kDefaultKeywords =
    "SELECT,DISTINCT,INTO,FROM,WHERE,GROUP,BY,HAVING,ORDER,ASC,DESC,AS,LEFT,RIGHT,FULL,INNER,"
    "OUTER,JOIN,ON,AND,OR,NOT,LIKE,BETWEEN,IN,IS,NULL,DATE,SIZE,ALL,ALTER,ANY,ASCENDING,AT,BLOB,"
    "CHAR,CHARACTER,COLLATE,COLLATION,COLUMN,COMMIT,COMPUTED,CONNECT,CONSTRAINT,CONTINUE,CREATE,"
    "DAY,DEFAULT,DELETE,DESCENDING,DOUBLE,DROP,EXECUTE,FILTER,FIRST,FLOAT,FOR,FOREIGN,FROM,"
    "FUNCTION,INDEX,INT,INTEGER,LENGTH,MONTH,NUMERIC,TIME,TIMESTAMP,TRIM,UNIQUE,VARCHAR";

} // namespace

TQBSQLScanner::TQBSQLScanner() {
    InitLists();
    // The call is qualified because inside a constructor a virtual call reaches only this class's
    // version anyway. The lists are filled before Reset builds the class table.
    TQBSQLScanner::Reset();
}

void TQBSQLScanner::InitLists() {
    FillFunctions();
    FillKeywords();
    FillArithmetic();
    FillSymbols();
    FillComparison();
    SetDefaultBooleanTexts();
}

std::string TQBSQLScanner::DefaultKeywordsText() const {
    return kDefaultKeywords;
}
std::string TQBSQLScanner::DefaultFunctionsText() const {
    return "SUM,MIN,MAX,AVG,COUNT";
}
std::string TQBSQLScanner::DefaultArithmeticText() const {
    return "+,-,*,/,||";
}
std::string TQBSQLScanner::DefaultSymbolsText() const {
    return "";
}
std::string TQBSQLScanner::DefaultComparisonText() const {
    return "=,<>,<,<=,>,>=";
}

void TQBSQLScanner::FillKeywords() {
    FKeywords.SetCommaText(DefaultKeywordsText());
}
void TQBSQLScanner::FillFunctions() {
    FFunctions.SetCommaText(DefaultFunctionsText());
}
void TQBSQLScanner::FillArithmetic() {
    FArithmeticOperators.SetCommaText(DefaultArithmeticText());
}
void TQBSQLScanner::FillSymbols() {
    FSymbolOperators.SetCommaText(DefaultSymbolsText());
}
void TQBSQLScanner::FillComparison() {
    FComparisonOperators.SetCommaText(DefaultComparisonText());
}

void TQBSQLScanner::SetDefaultBooleanTexts() {
    FTrueText = "True";
    FFalseText = "False";
}

void TQBSQLScanner::SetBooleanText(bool trueText, std::string text) {
    (trueText ? FTrueText : FFalseText) = std::move(text);
}

void TQBSQLScanner::BuildCharClasses() {
    // Caches every virtual character test for all 256 byte values, so the scanning loop reads one
    // table entry instead of making several virtual calls. Casting code to char gives the same
    // byte that HasClass later indexes through unsigned char.
    for (int code = 0; code < 256; ++code) {
        const char ch = static_cast<char>(code);
        std::uint8_t classes = 0;
        if (IsQuote(ch))
            classes |= ccQuote;
        if (IsIdentQuote(ch))
            classes |= ccIdentQuote;
        if (IsDelimiter(ch))
            classes |= ccDelimiter;
        if (IsBlank(ch))
            classes |= ccBlank;
        if (IsDigit(ch))
            classes |= ccDigit;
        if (IsAlpha(ch))
            classes |= ccAlpha;
        if (IsIdentChar(ch))
            classes |= ccIdentChar;
        FCharClasses[code] = classes;
    }
    FCharClassesValid = true;
}

void TQBSQLScanner::Reset() {
    TQBScanner::Reset();
    // The table is built only once, on the first Reset; after InvalidateCharClasses, the next
    // Reset rebuilds it.
    if (!FCharClassesValid)
        BuildCharClasses();
    FLine = 1;
    FColumn = 1;
    FTokenKind = 0;
    FBlankCount = 0;
    FEmptyStringPending = false;
    FTokenQuote = 0;
    FTokenRequoted = false;
    FTokenNumber = 0;
}

bool TQBSQLScanner::IsArithmetic(std::string_view s) const {
    return FArithmeticOperators.Contains(s);
}
bool TQBSQLScanner::IsSymbol(std::string_view s) const {
    return FSymbolOperators.Contains(s);
}
bool TQBSQLScanner::IsComparison(std::string_view s) const {
    return FComparisonOperators.Contains(s);
}

bool TQBSQLScanner::IsIdentChar(char ch) const {
    return IsAlpha(ch) || IsDigit(ch) || ch == '_';
}

bool TQBSQLScanner::IsIdentifier(std::string_view s) const {
    if (s.empty())
        return false;
    // Once the table is built it is used; before that, this falls back to the same virtual tests
    // the table is built from.
    if (FCharClassesValid) {
        if (!HasClass(s[0], ccAlpha))
            return false;
        for (size_t i = 1; i < s.size(); ++i)
            if (!HasClass(s[i], ccIdentChar))
                return false;
        return true;
    }
    if (!IsAlpha(s[0]))
        return false;
    for (size_t i = 1; i < s.size(); ++i)
        if (!IsIdentChar(s[i]))
            return false;
    return true;
}

bool TQBSQLScanner::IsNumber(std::string_view s) const {
    if (s.empty())
        return false;
    if (FCharClassesValid) {
        for (char ch : s)
            if (!HasClass(ch, ccDigit))
                return false;
        return true;
    }
    for (char ch : s)
        if (!IsDigit(ch))
            return false;
    return true;
}

bool TQBSQLScanner::IsBoolean(std::string_view s) const {
    if (s.empty())
        return false;
    // An empty true or false text never matches, so setting it to empty through SetBooleanText
    // turns that word off.
    return (!FTrueText.empty() && SameText(s, FTrueText)) ||
           (!FFalseText.empty() && SameText(s, FFalseText));
}

bool TQBSQLScanner::IsKeyword(std::string_view s) const {
    return FKeywords.Contains(s);
}
bool TQBSQLScanner::IsFunction(std::string_view s) const {
    return FFunctions.Contains(s);
}

bool TQBSQLScanner::ClosingQuoteParity(char ch, std::string_view token, char next,
                                       char quoteChar) const {
    // A doubled quote is an escaped quote, not the end of the run.
    if (next == ch)
        return false;
    // A quote whose closing character differs from its opening one closes at once; only a quote
    // that closes itself needs the pairing count.
    if (ClosingQuote(quoteChar) != quoteChar)
        return true;
    // Counts the same quote characters already at the end of the token; an even count means they
    // pair up as escapes and this quote closes the run. For example, after it' has been read from
    // 'it''s', the second quote sees one trailing quote, an odd count, so it is kept as the second
    // half of the escape.
    int trailing = 0;
    for (size_t i = token.size(); i-- > 0 && token[i] == ch;)
        ++trailing;
    return trailing % 2 == 0;
}

bool TQBSQLScanner::ClosesRun(char ch, std::string_view token) const {
    if (ch != ClosingQuote(FQuoteChar))
        return false;
    // FPosition is 1-based, so this quote is the last character of the text and there is nothing
    // after it to pair with.
    if (FPosition >= FLength)
        return true;
    return ClosingQuoteParity(ch, token, FText[FPosition], FQuoteChar);
}

int TQBSQLScanner::MatchOperator(const TQBWordList& list) const {
    if (list.Count() == 0)
        return 0;
    const std::string_view rest = std::string_view(FText).substr(FPosition - 1);
    size_t grown = 0;
    // Grows the candidate one character at a time while some entry still starts with it, then
    // accepts it only if the whole grown run is itself an entry. For example, with the default
    // comparisons and text "<>1", both "<" and "<>" are prefixes but "<>1" is not, so 2 is
    // returned.
    while (grown < rest.size() && list.HasEntryStartingWith(rest.substr(0, grown + 1)))
        ++grown;
    if (grown > 0 && list.Contains(rest.substr(0, grown)))
        return static_cast<int>(grown);
    return 0;
}

void TQBSQLScanner::ScanOneToken(std::string& token) {
    // BlankCount restarts only when the previous token was neither a blank nor a line break, so a
    // run of them keeps adding up.
    if (!(FTokenKind & (qtkBlank | qtkLineBreak)))
        FBlankCount = 0;
    FTokenKind = 0;
    token.clear();
    // A word right after a dot is the name part of a qualified name ("C.SEGMENT"), never a
    // keyword or a function, whatever it spells.
    const bool afterDot = FPosition >= 2 && FText[FPosition - 2] == '.';
    while (FPosition <= FLength) {
        const char ch = FText[FPosition - 1];
        // A quote character may end the pending text, open a quoted run or close one.
        if (HasClass(ch, ccQuote | ccIdentQuote)) {
            // A FQuoteChar of 0 means no run is open, so any quote opens one; inside a run, only
            // the matching closing quote counts and any other quote is kept as text.
            if (FQuoteChar == 0 || ClosesRun(ch, token)) {
                // The quote is not consumed here, so the next call sees it again and closes the
                // run. Text read inside the run takes the string or identifier flag from the
                // quote's class.
                if (!token.empty() || FEmptyStringPending) {
                    if (FInQuote) {
                        if (HasClass(ch, ccIdentQuote))
                            FTokenKind |= qtkIdentifier;
                        if (HasClass(ch, ccQuote))
                            FTokenKind |= qtkString;
                    }
                    FEmptyStringPending = false;
                    break;
                }
                if (FQuoteChar != 0) {
                    FQuoteChar = 0;
                    FInQuote = false;
                    FEmptyStringPending = false;
                } else {
                    FQuoteChar = ch;
                    FInQuote = true;
                    // An opening quote closed again at once: the run is an empty string.
                    FEmptyStringPending = ClosingQuote(ch) == ch && FPosition < FLength &&
                                          FText[FPosition] == ch &&
                                          (FPosition + 1 == FLength || FText[FPosition + 1] != ch);
                }
                // The quote itself becomes a qtkQuote token, which Next drops. For '' the opening
                // quote sets EmptyStringPending, so the next call returns an empty string token
                // before the closing quote.
                token.assign(1, ch);
                FTokenKind |= qtkQuote;
                ++FPosition;
                break;
            }
        }
        // Inside a run, every other character is text, delimiters and blanks included.
        if (FInQuote) {
            token += ch;
            ++FPosition;
            continue;
        }
        // A dot after digits forms a decimal only when the digits after it end at the end of the
        // text, at a blank, or at a delimiter other than a dot. For example, "12.50 " gives
        // "12.50", while in "12.5.1" the dot goes on to the checks below.
        if (ch == '.' && IsNumber(token)) {
            int end = FPosition; // 0-based index of the first character after the dot
            while (end < FLength && HasClass(FText[end], ccDigit))
                ++end;
            if (end >= FLength || HasClass(FText[end], ccBlank) ||
                (HasClass(FText[end], ccDelimiter) && FText[end] != '.')) {
                token.append(FText, FPosition - 1, end - (FPosition - 1));
                FTokenKind |= qtkDecimal;
                // end is 0-based, so end + 1 is the 1-based position just past the last digit.
                FPosition = end + 1;
                break;
            }
        }
        if (ch == '\n') {
            // A bare LF ends a line as CR LF does, so text from any platform scans alike.
            if (!token.empty())
                break;
            token = "\n";
            FTokenKind = qtkLineBreak;
            ++FPosition;
            ++FLine;
            FColumn = 1;
            break;
        }
        // Blanks and delimiters end a word. With no word pending, the operator lists are tried
        // before the single character, so "<=" comes back as one token. An operator is found only
        // when its first character is a delimiter or a blank.
        if (HasClass(ch, ccDelimiter | ccBlank)) {
            if (!token.empty())
                break;
            if (const int length = MatchOperator(FComparisonOperators); length > 0) {
                token.assign(FText, FPosition - 1, length);
                FTokenKind |= qtkComparison;
                FPosition += length;
                break;
            }
            if (const int length = MatchOperator(FSymbolOperators); length > 0) {
                token.assign(FText, FPosition - 1, length);
                FTokenKind |= qtkSymbol;
                FPosition += length;
                break;
            }
            token.assign(1, ch);
            if (HasClass(ch, ccDelimiter))
                FTokenKind |= qtkDelimiter;
            if (HasClass(ch, ccBlank))
                FTokenKind |= qtkBlank;
            ++FPosition;
            // CR followed by LF becomes one line-break token, while a CR alone stays a blank or
            // delimiter token.
            if (ch == '\r' && FPosition <= FLength && FText[FPosition - 1] == '\n') {
                token = "\r\n";
                FTokenKind = qtkLineBreak;
                ++FPosition;
                ++FLine;
                FColumn = 1;
            }
            break;
        }
        // Any other character extends the word.
        token += ch;
        ++FPosition;
    }

    // A kind of 0 means a plain word or nothing at all. A word is first checked against the word
    // lists, and only when no list matched is it tried as a number, a boolean, or an identifier
    // with or without its identifier quotes.
    if (FTokenKind == 0) {
        if (token.empty()) {
            FTokenKind = qtkEnd;
        } else {
            if (!afterDot && IsFunction(token))
                FTokenKind |= qtkFunction;
            if (!afterDot && IsKeyword(token))
                FTokenKind |= qtkKeyword;
            if (FTokenKind == 0) {
                if (IsNumber(token))
                    FTokenKind = qtkInteger;
                else if (IsBoolean(token))
                    FTokenKind = qtkBoolean;
                else if (IsIdentifier(token) || IsIdentifier(StripIdentQuotes(token)))
                    FTokenKind = qtkIdentifier;
            }
        }
    } else if ((FTokenKind & qtkDelimiter) && token == ";") {
        // A semicolon ends the statement just as the end of the text does.
        FTokenKind = qtkEnd;
    }
    // Quoted text is a value, never an operator, even when it reads like one.
    if (!(FTokenKind & (qtkString | qtkIdentifier)) && IsArithmetic(token))
        FTokenKind |= qtkArithmetic;
    // Line breaks have already set Column to 1; every other token moves Column on by its length.
    if (FTokenKind != qtkLineBreak)
        FColumn += static_cast<int>(token.size());
}

void TQBSQLScanner::Next(std::string& token) {
    // Loops until it gets a token that is not a blank, a line break or a quote character; each
    // dropped blank or line break adds one to BlankCount.
    for (;;) {
        // Runs of plain blanks are the commonest tokens of all; pass them in one go, with the
        // same effect on Position, Column and BlankCount as one blank token each.
        while (!FInQuote && FPosition <= FLength) {
            const char ch = FText[FPosition - 1];
            const std::string_view single(&FText[FPosition - 1], 1);
            // Stops at any blank that is also a delimiter or could start an operator, and leaves
            // that character to ScanOneToken.
            if (!HasClass(ch, ccBlank) || HasClass(ch, ccDelimiter) ||
                FComparisonOperators.HasEntryStartingWith(single) ||
                FSymbolOperators.HasEntryStartingWith(single))
                break;
            // This follows ScanOneToken's rule: the count restarts only after a token that was
            // neither a blank nor a line break.
            if (!(FTokenKind & (qtkBlank | qtkLineBreak)))
                FBlankCount = 0;
            FTokenKind = qtkBlank;
            ++FPosition;
            ++FColumn;
            ++FBlankCount;
        }
        ScanOneToken(token);
        if (!(FTokenKind & (qtkLineBreak | qtkBlank | qtkQuote)))
            break;
        if (FTokenKind & (qtkLineBreak | qtkBlank))
            ++FBlankCount;
    }
    // Depth changes only for a one-character token outside quotes whose last consumed character is
    // a bracket.
    if (!FInQuote && FPosition > 1) {
        const char consumed = FText[FPosition - 2];
        if (IsOpenBracket(consumed) && token.size() == 1)
            ++FDepth;
        else if (IsCloseBracket(consumed) && token.size() == 1)
            --FDepth;
    }
    // Reaching the end with a quoted run still open raises error 3, placed at the start of the
    // previously returned token, since FToken is not yet updated.
    if ((FTokenKind & qtkEnd) && FInQuote)
        throw EQBParserError(3, FLine, FColumn - static_cast<int>(FToken.size()), FToken);
    // Quoted text containing a dot loses the identifier flag when it also holds a blank or when
    // its only dot is its last character, for example "A.B C" or "A.".
    if (FTokenKind & (qtkString | qtkIdentifier)) {
        const size_t firstDot = token.find('.');
        if (firstDot != std::string::npos &&
            (token.find(' ') != std::string::npos || firstDot == token.size() - 1))
            FTokenKind &= static_cast<TQBTokenKind>(~qtkIdentifier);
    }
    FTokenRequoted = false;
    if (FTokenKind & qtkIdentifier) {
        const size_t before = token.size();
        // Inside quotes, a dotted identifier may be wrapped in identifier quotes again;
        // TokenRequoted is set only when that made the token longer.
        token = RequoteDottedIdentifier(token, FInQuote);
        FTokenRequoted = FInQuote && token.size() > before;
    }
    // FInQuote is still set for a token read inside a run, because the closing quote is consumed
    // by a later call.
    FTokenQuote = FInQuote ? FQuoteChar : 0;
    ++FTokenNumber;
    FToken = token;
}

TQBTokenKind TQBSQLScanner::Advance() {
    std::string token;
    Next(token);
    return FTokenKind;
}

void TQBSQLScanner::Peek(std::string& token) {
    // The base Peek moves through the text, so every field here that scanning changes is saved and
    // restored. Only PeekedKind and PeekedBlankCount keep what the peek saw.
    const int savedLine = FLine;
    const int savedColumn = FColumn;
    const TQBTokenKind savedKind = FTokenKind;
    const int savedBlankCount = FBlankCount;
    const bool savedEmptyPending = FEmptyStringPending;
    const char savedTokenQuote = FTokenQuote;
    const bool savedTokenRequoted = FTokenRequoted;
    const long savedTokenNumber = FTokenNumber;
    TQBScanner::Peek(token);
    FPeekedKind = FTokenKind;
    FPeekedBlankCount = FBlankCount;
    FLine = savedLine;
    FColumn = savedColumn;
    FTokenKind = savedKind;
    FBlankCount = savedBlankCount;
    FEmptyStringPending = savedEmptyPending;
    FTokenQuote = savedTokenQuote;
    FTokenRequoted = savedTokenRequoted;
    FTokenNumber = savedTokenNumber;
}

TQBTokenKind TQBSQLScanner::PeekKind() {
    std::string token;
    Peek(token);
    return FPeekedKind;
}

void TQBSQLScanner::Skip(int n) {
    TQBScanner::Skip(n);
    FTokenKind = FPosition == FLength ? qtkEnd : 0;
}

bool TQBSQLScanner::SkipCountsQuote(char ch, bool forward) const {
    // Forward only the character that opens both strings and names counts; going back, any.
    if (forward)
        return IsQuote(ch) && IsIdentQuote(ch);
    return IsQuote(ch) || IsIdentQuote(ch);
}

std::string TQBSQLScanner::StripIdentQuotes(std::string_view s) const {
    // Only a name wrapped in an identifier quote and its matching closing quote is unquoted; a
    // name with a quote at one end only stays as it is.
    if (s.size() > 1 && IsIdentQuote(s.front()) && IsIdentQuote(s.back()) &&
        s.back() == ClosingQuote(s.front()))
        return Unquote(s, s.front(), s.back());
    return std::string(s);
}

std::string TQBSQLScanner::RequoteDottedIdentifier(std::string_view s, bool inQuote) const {
    const char q = IdentQuoteChar();
    // Wraps only a dotted token read in quotes, when identifier quoting is on and the token is not
    // already wrapped whole.
    if (inQuote && QuoteIdentifiers() && s.size() > 1 && s.find('.') != std::string_view::npos &&
        !(s.front() == q && s.back() == ClosingQuote(q)))
        return QuoteWith(s, q, ClosingQuote(q));
    return std::string(s);
}

int TQBSQLScanner::QuotingByCharacters(std::string_view s) const {
    const char q = IdentQuoteChar();
    // Empty text and a lone star never need quotes.
    if (s.empty() || Trim(s) == "*")
        return -1;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '.')
            continue;
        // A dot next to an identifier quote means the parts are already quoted one by one.
        if ((i + 1 < s.size() && s[i + 1] == q) || (i > 0 && s[i - 1] == q))
            return -1;
    }
    // A name that is already wrapped whole needs no more quotes.
    if (s.size() > 1 && s.front() == q && s.back() == ClosingQuote(q))
        return -1;
    // A plain identifier is left undecided for the word lists; anything else needs quotes.
    return IsIdentifier(s) ? 0 : 1;
}

bool TQBSQLScanner::NeedsQuoting(std::string_view s) const {
    const int byCharacters = QuotingByCharacters(s);
    if (byCharacters != 0)
        return byCharacters > 0;
    // A valid identifier still needs quotes when it spells a function or a keyword, for example
    // ORDER.
    return IsFunction(s) || IsKeyword(s);
}

std::string TQBSQLScanner::QuoteNamePart(std::string_view s) const {
    const char q = IdentQuoteChar();
    std::string part(s);
    // The wrapping quotes come off first, and only when something lies between them, so the part
    // is tested bare and quoted once. For example, a quoted A B is stripped to A B and then quoted
    // again, since it is not an identifier.
    if (part.size() > 2 && part.front() == q && part.back() == ClosingQuote(q))
        part = part.substr(1, part.size() - 2);
    if (QuoteIdentifiers() && NeedsQuoting(part))
        return QuoteWith(part, q, ClosingQuote(q));
    return part;
}

std::string TQBSQLScanner::QuoteName(std::string_view s) const {
    // The whole name is tested first, and only if it needs quotes is it split at dots outside
    // identifier quotes with each part quoted on its own. For example, ORDER.ITEM fails
    // IsIdentifier because of the dot, then splits into a quoted ORDER, a keyword, and a plain
    // ITEM.
    if (!(QuoteIdentifiers() && NeedsQuoting(s)))
        return std::string(s);
    const char q = IdentQuoteChar();
    const char close = ClosingQuote(q);
    std::string result;
    size_t start = 0;
    bool inQuote = false;
    auto appendPart = [&](std::string_view part) {
        std::string plain =
            (!part.empty() && part.front() == q) ? Unquote(part, q, close) : std::string(part);
        // start > 0 keeps the separating dot even when the parts before it came out empty, as for
        // a name that begins with a dot.
        if (!result.empty() || start > 0)
            result += '.';
        result += QuoteNamePart(plain);
    };
    for (size_t i = 0; i < s.size(); ++i) {
        const char ch = s[i];
        if (ch == q && !inQuote)
            inQuote = true;
        else if (ch == close && inQuote)
            inQuote = false;
        else if (ch == '.' && !inQuote) {
            appendPart(s.substr(start, i - start));
            start = i + 1;
        }
    }
    appendPart(s.substr(start));
    return result;
}

std::string TQBSQLScanner::QuoteString(std::string_view s) const {
    const char q = StringQuoteChar();
    // Text already wrapped in the string quote is returned as it is, so quoting it a second time
    // gives the same text.
    if (s.size() > 1 && s.front() == q && s.back() == q)
        return std::string(s);
    return QuoteWith(s, q, q);
}

// Copies exactly the fields RestoreState writes back, so a reader can return to this token and
// rescan from here.
TQBScannerState TQBSQLScanner::SaveState() const {
    TQBScannerState state;
    state.Position = FPosition;
    state.Token = FToken;
    state.Depth = FDepth;
    state.InQuote = FInQuote;
    state.QuoteChar = FQuoteChar;
    state.TokenKind = FTokenKind;
    state.PeekedKind = FPeekedKind;
    state.Line = FLine;
    state.Column = FColumn;
    state.BlankCount = FBlankCount;
    state.EmptyStringPending = FEmptyStringPending;
    state.TokenQuote = FTokenQuote;
    state.TokenRequoted = FTokenRequoted;
    state.TokenNumber = FTokenNumber;
    return state;
}

void TQBSQLScanner::RestoreState(const TQBScannerState& state) {
    // Nothing is rescanned; the state only makes sense for the same text it was saved from.
    FPosition = state.Position;
    FToken = state.Token;
    FDepth = state.Depth;
    FInQuote = state.InQuote;
    FQuoteChar = state.QuoteChar;
    FTokenKind = state.TokenKind;
    FPeekedKind = state.PeekedKind;
    FLine = state.Line;
    FColumn = state.Column;
    FBlankCount = state.BlankCount;
    FEmptyStringPending = state.EmptyStringPending;
    FTokenQuote = state.TokenQuote;
    FTokenRequoted = state.TokenRequoted;
    FTokenNumber = state.TokenNumber;
}

} // namespace orv::qb
