// Reading one expression into an expression node, with its normalised text.
#include "querybuilder/QBStringUtils.h"
#include "querybuilder/TQBSelectParser.h"

#include <cstring>

namespace orv::qb {

namespace {

constexpr TQBTokenKind kOperatorKinds = qtkArithmetic | qtkComparison | qtkSymbol;
constexpr TQBTokenKind kImplicitAliasKinds = 0x243F;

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

TQBTableDef* TQBSelectParser::ParseExpression(TQBFunctionDef& node, int flags,
                                              const std::vector<std::string_view>& terminators,
                                              TQBTokenKind stopKinds) {
    const bool allowAlias = (flags & qpfAllowAlias) != 0;
    const bool createTables = (flags & qpfCreateTables) != 0;
    constexpr TQBTokenKind keywordFunction = qtkKeyword | qtkFunction;
    auto isTerminator = [&] {
        if (FScanner->TokenQuote() != 0)
            return false;
        for (std::string_view terminator : terminators)
            if (SameText(Tok(), terminator))
                return true;
        return false;
    };
    auto firstTokenKind = [this](TQBTokenKind kind) {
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
    };

    FLastExpressionAlias = false;
    int depth = 0;
    std::string alias;
    bool aliasRead = false;
    bool aliasExpected = false;
    std::string simpleName;
    bool nameDead = false;
    std::string text;
    std::string functionName;
    std::string stringContent;
    TQBExpressionKind kind = qekOther;
    std::string previous;
    TQBTokenKind previousKind = 0;
    bool first = true;

    for (;;) {
        const TQBTokenKind tokenKind = Kind();
        const bool exactKeywordFunction =
            tokenKind == keywordFunction && (stopKinds & keywordFunction) != keywordFunction;
        if (depth == 0 && (tokenKind & stopKinds) && !exactKeywordFunction && !isTerminator() &&
            !AtKeywordCall())
            break;
        if (tokenKind & qtkEnd)
            break;
        if (depth == 0 && (IsDelimiterToken(',') || AtBangEquals()))
            break;
        if (IsDelimiterToken('(')) {
            ++depth;
        } else if (IsDelimiterToken(')')) {
            if (depth == 0)
                break;
            --depth;
        }
        if (allowAlias) {
            if (aliasRead || (aliasExpected && !(tokenKind & qtkIdentifier))) {
                FState = psError;
                return nullptr;
            }
            if (aliasExpected) {
                alias = TokenValue();
                if (alias.empty()) {
                    FState = psError; // a name cannot be empty, not even in quotes
                    return nullptr;
                }
                aliasRead = true;
                aliasExpected = false;
                NextToken();
                continue;
            }
            if (depth == 0 && (tokenKind & qtkKeyword) && IsKeywordToken("AS")) {
                aliasExpected = true;
                NextToken();
                continue;
            }
            if (depth == 0 && (tokenKind & kImplicitAliasKinds) && !IsDelimiterToken('.') &&
                !IsDelimiterToken(':') && !(tokenKind & qtkArithmetic) &&
                (FScanner->PeekKind() & qtkIdentifier))
                aliasExpected = true;
        }
        if (first) {
            first = false;
            kind = firstTokenKind(tokenKind);
            node.SetKind(kind);
            if (kind == qekFunction) {
                functionName = FormatFunctionName(Tok());
            } else if (kind != qekParameter) {
                simpleName = (tokenKind & (qtkIdentifier | qtkString)) ? TokenValue() : Tok();
                if (kind == qekString)
                    stringContent = simpleName;
                text = NormalisedToken();
            }
        } else {
            const bool skipName = (IsDelimiterToken(')') && (previousKind & qtkIdentifier)) ||
                                  (IsDelimiterToken('(') && (previousKind & qtkFunction));
            if (!nameDead && !skipName) {
                const bool previousIsDot =
                    previous == "." && (previousKind & qtkDelimiter) && !simpleName.empty();
                const bool append =
                    (previousIsDot && ((tokenKind & qtkIdentifier) || IsDelimiterToken('*'))) ||
                    ((previousKind & qtkIdentifier) && IsDelimiterToken('.')) ||
                    (simpleName.empty() && (tokenKind & qtkIdentifier));
                if (append) {
                    simpleName += (tokenKind & qtkIdentifier) ? TokenValue() : Tok();
                } else {
                    simpleName.clear();
                    nameDead = true;
                }
            }
            if (kind == qekFunction && depth == 0 && !IsDelimiterToken(')')) {
                kind = qekExpression;
                node.SetKind(kind);
            } else if (kind == qekString ||
                       ((kind == qekInteger || kind == qekDecimal) &&
                        !(tokenKind & qtkArithmetic) && firstTokenKind(tokenKind) != kind)) {
                // A string's text is its bare content, so anything after it makes the node
                // an expression; numbers stay numbers through arithmetic on numbers.
                kind = qekExpression;
                node.SetKind(kind);
            }
            // The function name is written in front of the text, so it counts as written.
            if ((!text.empty() || !functionName.empty()) &&
                NeedSpace(previous, Tok(), tokenKind, previousKind))
                text += ' ';
            text += NormalisedToken();
        }
        previous = Tok();
        previousKind = tokenKind;
        NextToken();
    }

    if (aliasExpected || (previous == "." && (previousKind & qtkDelimiter))) {
        // "AS" with no name after it, or a name that ends in a dot.
        FState = psError;
        return nullptr;
    }
    std::string qualifier;
    std::string name;
    if (!simpleName.empty() && simpleName.back() != '.') {
        const char q = FScanner->IdentQuoteChar();
        qualifier = ExtractQualifier(simpleName, q, q);
        name = ExtractName(simpleName, q, q);
    } else {
        simpleName.clear();
        if (kind == qekField)
            kind = qekExpression;
    }
    auto* field = dynamic_cast<TQBFieldDef*>(&node);
    if (node.ArgCount() > 0)
        node.Args().DeleteAll();
    switch (kind) {
    case qekFunction: {
        node.SetText(functionName);
        TQBFunctionDef& argument = node.Args().Add();
        if (!simpleName.empty()) {
            argument.SetText(field ? name : StripOuterParentheses(simpleName));
            argument.SetKind(qekField);
        } else {
            argument.SetText(StripOuterParentheses(text));
            argument.SetKind(qekExpression);
        }
        break;
    }
    case qekField:
        node.SetText(field ? name : simpleName);
        break;
    case qekString:
        node.SetText(stringContent);
        break;
    default:
        node.SetText(functionName + text);
        break;
    }
    node.SetKind(kind);

    TQBTableDef* table = nullptr;
    if (field && !simpleName.empty() && (kind == qekField || kind == qekFunction)) {
        table = FTables->FindByAlias(qualifier);
        if (!table && createTables) {
            table = &FTables->Add();
            table->SetTableName(qualifier);
            table->SetAlias(qualifier);
        }
    }
    if (field && aliasRead)
        field->SetAlias(alias);
    FLastExpressionAlias = aliasRead;
    if (depth > 0)
        FState = psError;
    return table;
}

} // namespace orv::qb
