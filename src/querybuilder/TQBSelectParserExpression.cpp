// Reading one expression into an expression node, with its normalised text.
#include "querybuilder/QBStringUtils.h"
#include "querybuilder/TQBSelectParser.h"

#include <cstring>

namespace orv::qb {

namespace {

constexpr TQBTokenKind kOperatorKinds = qtkArithmetic | qtkComparison | qtkSymbol;
// Tokens that end a value, so that a name right after them is the value's alias.
constexpr TQBTokenKind kImplicitAliasKinds = qtkKeyword | qtkFunction | qtkDelimiter | qtkInteger |
                                             qtkDecimal | qtkString | qtkIdentifier | qtkBoolean;

bool IsOneOf(std::string_view token, TQBTokenKind kind, const char* chars) {
    return token.size() == 1 && token[0] != '\0' && !(kind & (qtkString | qtkIdentifier)) &&
           std::strchr(chars, token[0]) != nullptr;
}

std::string StripOuterParentheses(const std::string& text) {
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')')
        return text.substr(1, text.size() - 2);
    return text;
}

} // namespace

bool NeedSpace(std::string_view previous, std::string_view token, TQBTokenKind kind,
               TQBTokenKind previousKind) {
    if (previous.empty())
        return false;
    if (IsOneOf(previous, previousKind, "#&(.:@[{"))
        return false;
    if (IsOneOf(token, kind, "),.]}"))
        return false;
    if (IsOneOf(token, kind, "([{") && !(previousKind & (qtkArithmetic | qtkComparison)))
        return false;
    if ((previousKind & kOperatorKinds) && (kind & kOperatorKinds)) {
        // Two operators run together, unless that would open a comment ("--", "/*").
        const bool opensComment = (previous.back() == '-' && token.front() == '-') ||
                                  (previous.back() == '/' && token.front() == '*');
        if (!opensComment)
            return false;
    }
    if ((previousKind & qtkArithmetic) && previous == "-" && (kind & (qtkInteger | qtkDecimal)))
        return false;
    // "!=" arrives as two tokens; a blank between them would turn it into a syntax error.
    if (previous == "!" && token == "=")
        return false;
    return true;
}

std::string TQBSelectParser::NormalisedToken() const {
    const TQBTokenKind kind = Kind();
    // A bare word the scanner took for a name is neither a keyword nor a function and
    // consists of name characters, so it never needs quotes.
    if ((kind & qtkIdentifier) && FScanner->TokenQuote() == 0)
        return Tok();
    if (kind & qtkIdentifier) {
        const std::string value = TokenValue();
        // An empty quoted name stays quoted; it has no other spelling.
        if (value.empty())
            return std::string(2, FScanner->IdentQuoteChar());
        return FScanner->QuoteNamePart(value);
    }
    if (const char q = FScanner->TokenQuote(); q != 0 && !(kind & qtkString)) {
        // Quoted text that is no usable name ("a.b c") is written back as it was quoted.
        return QuoteWith(TokenValue(), q, FScanner->ClosingQuote(q));
    }
    if (kind & qtkString) {
        const char q = FScanner->StringQuoteChar();
        return QuoteWith(TokenValue(), q, q);
    }
    if (kind & qtkFunction)
        return FormatFunctionName(Tok());
    if (kind & qtkKeyword)
        return FormatKeyword(Tok());
    return Tok();
}

// What ParseExpression has read so far of one expression.
struct TQBSelectParser::TExpressionRead {
    int depth = 0; // parentheses open
    bool first = true;
    TQBExpressionKind kind = qekOther;
    // Normalised text; a function's name is kept apart and written in front of it.
    std::string text;
    std::string functionName;
    std::string stringContent;
    // The dotted name the expression is, while it can still be one; nameDead once it cannot.
    std::string simpleName;
    bool nameDead = false;
    std::string alias;
    bool aliasRead = false;
    bool aliasExpected = false;
    std::string previous;
    TQBTokenKind previousKind = 0;
};

bool TQBSelectParser::AtTerminator(const std::vector<std::string_view>& terminators) const {
    if (FScanner->TokenQuote() != 0)
        return false;
    for (std::string_view terminator : terminators)
        if (SameText(Tok(), terminator))
            return true;
    return false;
}

TQBExpressionKind TQBSelectParser::ExpressionKindOf(TQBTokenKind kind) const {
    if (kind & qtkFunction)
        return qekFunction;
    if (kind & qtkInteger)
        return qekInteger;
    if (kind & qtkDecimal)
        return qekDecimal;
    if (kind & qtkIdentifier)
        return qekField;
    if (kind & qtkString)
        return qekString;
    if (kind & qtkBoolean)
        return qekExpression;
    if (IsDelimiterToken(':'))
        return qekParameter;
    if (IsDelimiterToken('*'))
        return qekOther;
    return qekExpression;
}

bool TQBSelectParser::EndsExpression(const TExpressionRead& read, TQBTokenKind tokenKind,
                                     const std::vector<std::string_view>& terminators,
                                     TQBTokenKind stopKinds) {
    constexpr TQBTokenKind keywordFunction = qtkKeyword | qtkFunction;
    // A word that is both keyword and function stops only a caller that stops at both.
    const bool exactKeywordFunction =
        tokenKind == keywordFunction && (stopKinds & keywordFunction) != keywordFunction;
    if (read.depth == 0 && (tokenKind & stopKinds) && !exactKeywordFunction &&
        !AtTerminator(terminators) && !AtKeywordCall())
        return true;
    if (tokenKind & qtkEnd)
        return true;
    if (read.depth == 0 && (IsDelimiterToken(',') || AtBangEquals()))
        return true;
    return read.depth == 0 && IsDelimiterToken(')');
}

TQBSelectParser::TAliasStep TQBSelectParser::ReadAliasToken(TExpressionRead& read,
                                                            TQBTokenKind tokenKind) {
    if (read.aliasRead || (read.aliasExpected && !(tokenKind & qtkIdentifier)))
        return TAliasStep::qasError;
    if (read.aliasExpected) {
        read.alias = TokenValue();
        if (read.alias.empty())
            return TAliasStep::qasError; // a name cannot be empty, not even in quotes
        read.aliasRead = true;
        read.aliasExpected = false;
        return TAliasStep::qasConsumed;
    }
    if (read.depth == 0 && (tokenKind & qtkKeyword) && IsKeywordToken("AS")) {
        read.aliasExpected = true;
        return TAliasStep::qasConsumed;
    }
    // A name right after a value is its alias, without "AS".
    if (read.depth == 0 && (tokenKind & kImplicitAliasKinds) && !IsDelimiterToken('.') &&
        !IsDelimiterToken(':') && !(tokenKind & qtkArithmetic) &&
        (FScanner->PeekKind() & qtkIdentifier))
        read.aliasExpected = true;
    return TAliasStep::qasNone;
}

void TQBSelectParser::ReadFirstToken(TExpressionRead& read, TQBFunctionDef& node,
                                     TQBTokenKind tokenKind) {
    read.first = false;
    read.kind = ExpressionKindOf(tokenKind);
    node.SetKind(read.kind);
    if (read.kind == qekFunction) {
        read.functionName = FormatFunctionName(Tok());
    } else if (read.kind != qekParameter) {
        read.simpleName = (tokenKind & (qtkIdentifier | qtkString)) ? TokenValue() : Tok();
        if (read.kind == qekString)
            read.stringContent = read.simpleName;
        read.text = NormalisedToken();
    }
}

void TQBSelectParser::TrackSimpleName(TExpressionRead& read, TQBTokenKind tokenKind) {
    const bool skipName = (IsDelimiterToken(')') && (read.previousKind & qtkIdentifier)) ||
                          (IsDelimiterToken('(') && (read.previousKind & qtkFunction));
    if (read.nameDead || skipName)
        return;
    const bool previousIsDot =
        read.previous == "." && (read.previousKind & qtkDelimiter) && !read.simpleName.empty();
    const bool append = (previousIsDot && ((tokenKind & qtkIdentifier) || IsDelimiterToken('*'))) ||
                        ((read.previousKind & qtkIdentifier) && IsDelimiterToken('.')) ||
                        (read.simpleName.empty() && (tokenKind & qtkIdentifier));
    if (append) {
        read.simpleName += (tokenKind & qtkIdentifier) ? TokenValue() : Tok();
    } else {
        read.simpleName.clear();
        read.nameDead = true;
    }
}

void TQBSelectParser::ReadNextToken(TExpressionRead& read, TQBFunctionDef& node,
                                    TQBTokenKind tokenKind) {
    TrackSimpleName(read, tokenKind);
    if (read.kind == qekFunction && read.depth == 0 && !IsDelimiterToken(')')) {
        read.kind = qekExpression;
        node.SetKind(read.kind);
    } else if (read.kind == qekString ||
               ((read.kind == qekInteger || read.kind == qekDecimal) &&
                !(tokenKind & qtkArithmetic) && ExpressionKindOf(tokenKind) != read.kind)) {
        // A string's text is its bare content, so anything after it makes the node an
        // expression; numbers stay numbers through arithmetic on numbers.
        read.kind = qekExpression;
        node.SetKind(read.kind);
    }
    // The function name is written in front of the text, so it counts as written.
    if ((!read.text.empty() || !read.functionName.empty()) &&
        NeedSpace(read.previous, Tok(), tokenKind, read.previousKind))
        read.text += ' ';
    read.text += NormalisedToken();
}

void TQBSelectParser::StoreExpression(const TExpressionRead& read, TQBFunctionDef& node,
                                      const std::string& name) {
    const bool isField = dynamic_cast<TQBFieldDef*>(&node) != nullptr;
    if (node.ArgCount() > 0)
        node.Args().DeleteAll();
    switch (read.kind) {
    case qekFunction: {
        node.SetText(read.functionName);
        TQBFunctionDef& argument = node.Args().Add();
        if (!read.simpleName.empty()) {
            argument.SetText(isField ? name : StripOuterParentheses(read.simpleName));
            argument.SetKind(qekField);
        } else {
            argument.SetText(StripOuterParentheses(read.text));
            argument.SetKind(qekExpression);
        }
        break;
    }
    case qekField:
        node.SetText(isField ? name : read.simpleName);
        break;
    case qekString:
        node.SetText(read.stringContent);
        break;
    default:
        node.SetText(read.functionName + read.text);
        break;
    }
    node.SetKind(read.kind);
}

TQBTableDef* TQBSelectParser::TableOfQualifier(const std::string& qualifier, bool createTables) {
    TQBTableDef* table = FTables->FindByAlias(qualifier);
    if (!table && createTables) {
        table = &FTables->Add();
        table->SetTableName(qualifier);
        table->SetAlias(qualifier);
    }
    return table;
}

TQBTableDef* TQBSelectParser::ParseExpression(TQBFunctionDef& node, int flags,
                                              const std::vector<std::string_view>& terminators,
                                              TQBTokenKind stopKinds) {
    FLastExpressionAlias = false;
    TExpressionRead read;
    for (;;) {
        const TQBTokenKind tokenKind = Kind();
        if (EndsExpression(read, tokenKind, terminators, stopKinds))
            break;
        if (IsDelimiterToken('('))
            ++read.depth;
        else if (IsDelimiterToken(')'))
            --read.depth;
        if (flags & qpfAllowAlias) {
            const TAliasStep step = ReadAliasToken(read, tokenKind);
            if (step == TAliasStep::qasError) {
                FState = psError;
                return nullptr;
            }
            if (step == TAliasStep::qasConsumed) {
                NextToken();
                continue;
            }
        }
        if (read.first)
            ReadFirstToken(read, node, tokenKind);
        else
            ReadNextToken(read, node, tokenKind);
        read.previous = Tok();
        read.previousKind = tokenKind;
        NextToken();
    }

    if (read.aliasExpected || (read.previous == "." && (read.previousKind & qtkDelimiter))) {
        // "AS" with no name after it, or a name that ends in a dot.
        FState = psError;
        return nullptr;
    }
    std::string qualifier;
    std::string name;
    if (!read.simpleName.empty() && read.simpleName.back() != '.') {
        const char q = FScanner->IdentQuoteChar();
        qualifier = ExtractQualifier(read.simpleName, q, q);
        name = ExtractName(read.simpleName, q, q);
    } else {
        read.simpleName.clear();
        if (read.kind == qekField)
            read.kind = qekExpression;
    }
    StoreExpression(read, node, name);

    auto* field = dynamic_cast<TQBFieldDef*>(&node);
    TQBTableDef* table = nullptr;
    if (field && !read.simpleName.empty() && (read.kind == qekField || read.kind == qekFunction))
        table = TableOfQualifier(qualifier, (flags & qpfCreateTables) != 0);
    if (field && read.aliasRead)
        field->SetAlias(read.alias);
    FLastExpressionAlias = read.aliasRead;
    if (read.depth > 0)
        FState = psError;
    return table;
}

} // namespace orv::qb
