/*
 * Turns SQL text into a description with one line per top-level clause, so that queries differing
 * only in letter case, spacing, "!=" against "<>", needless name quotes, the side a comparison is
 * written from, or the nesting of ANDs and ORs give the same text. Tokenize makes the token list;
 * SplitClauses cuts it at clause keywords outside parentheses; DescribeClauses passes each clause
 * to its own formatter, which writes "label:" lines whose list items end in " |". Conditions in
 * WHERE, HAVING and join ON parts go through TConditionReader, which builds an And/Or/Not tree
 * whose Text gives the normalized form. ContainsWord reuses the tokenizer to find a keyword-like
 * word.
 */
#include "QBClauses.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace orv::qb::test {

namespace {

// tkQuotedName comes from double quotes and tkString from single quotes; neither is ever matched
// by IsWord, so a quoted SELECT is never taken as a clause keyword.
enum class TTokenKind { tkWord, tkQuotedName, tkString, tkNumber, tkSymbol };

struct TToken {
    TTokenKind Kind;
    std::string Text; // words upper-cased, symbols in one spelling
};

using TTokens = std::vector<TToken>;

bool IsNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

// '$' may follow the first character of a name but never start one, and a leading digit starts a
// number token instead.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Text between `quote` characters from `i` on, doubled quotes undone; `i` ends after it.
std::string ReadQuoted(std::string_view sql, std::size_t& i, char quote) {
    // Starts by stepping over the opening quote at i. For the input 'it''s' it returns it's and
    // leaves i after the closing quote; an unclosed quote reads to the end and leaves i at
    // sql.size().
    std::string text;
    for (++i; i < sql.size(); ++i) {
        if (sql[i] != quote) {
            text += sql[i];
        } else if (i + 1 < sql.size() && sql[i + 1] == quote) {
            text += quote;
            ++i;
        } else {
            ++i;
            break;
        }
    }
    return text;
}

// Numbers take only digits and dots, so a sign is a separate symbol and 1e5 gives the number 1
// followed by the word E5.
TTokens Tokenize(std::string_view sql) {
    TTokens tokens;
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (IsNameStart(c)) {
            const std::size_t start = i;
            while (i < sql.size() && IsNameChar(sql[i]))
                ++i;
            tokens.push_back({TTokenKind::tkWord, Upper(sql.substr(start, i - start))});
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            const std::size_t start = i;
            while (i < sql.size() &&
                   (std::isdigit(static_cast<unsigned char>(sql[i])) || sql[i] == '.'))
                ++i;
            tokens.push_back({TTokenKind::tkNumber, std::string(sql.substr(start, i - start))});
        } else if (c == '"') {
            const std::string name = ReadQuoted(sql, i, '"');
            // A quoted name that reads the same unquoted is that name.
            const bool plain = !name.empty() && IsNameStart(name[0]) && name == Upper(name) &&
                               std::all_of(name.begin(), name.end(), IsNameChar);
            tokens.push_back({TTokenKind::tkQuotedName, plain ? name : '"' + name + '"'});
        } else if (c == '\'') {
            // The literal is quoted again with inner quotes doubled, so its text is the SQL
            // spelling of the same string.
            std::string text = ReadQuoted(sql, i, '\'');
            std::string quoted = "'";
            for (const char ch : text)
                quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
            tokens.push_back({TTokenKind::tkString, quoted + "'"});
        } else {
            const std::string_view two = sql.substr(i, 2);
            // Near the end of the input substr gives a single character, which falls through to
            // the one-character case.
            if (two == "<=" || two == ">=" || two == "<>" || two == "!=" || two == "||") {
                tokens.push_back({TTokenKind::tkSymbol, two == "!=" ? "<>" : std::string(two)});
                i += 2;
            } else {
                tokens.push_back({TTokenKind::tkSymbol, std::string(1, c)});
                ++i;
            }
        }
    }
    return tokens;
}

bool IsWord(const TToken& token, std::string_view word) {
    return token.Kind == TTokenKind::tkWord && token.Text == word;
}

bool IsSymbol(const TToken& token, std::string_view symbol) {
    return token.Kind == TTokenKind::tkSymbol && token.Text == symbol;
}

int DepthChange(const TToken& token) {
    return IsSymbol(token, "(") ? 1 : IsSymbol(token, ")") ? -1 : 0;
}

// Tokens are joined with single spaces whatever the input spacing, so T.ID comes out as T . ID and
// F(X) as F ( X ).
std::string Join(const TTokens& tokens, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i)
        text += (i > from ? " " : "") + tokens[i].Text;
    return text;
}

std::string Join(const TTokens& tokens) {
    return Join(tokens, 0, tokens.size());
}

TTokens Slice(const TTokens& tokens, std::size_t from, std::size_t to) {
    return TTokens(tokens.begin() + static_cast<std::ptrdiff_t>(from),
                   tokens.begin() + static_cast<std::ptrdiff_t>(to));
}

// Splits at the commas outside parentheses.
std::vector<TTokens> SplitList(const TTokens& tokens) {
    // Begins with one empty item, so empty input gives no items, while "A,,B" keeps an empty
    // middle item and a trailing comma an empty last item.
    std::vector<TTokens> items(1);
    int depth = 0;
    for (const TToken& token : tokens) {
        depth += DepthChange(token);
        if (depth == 0 && IsSymbol(token, ","))
            items.emplace_back();
        else
            items.back().push_back(token);
    }
    if (items.size() == 1 && items[0].empty())
        items.clear();
    return items;
}

// --- conditions ---------------------------------------------------------------------------

struct TCondition {
    // An atom holds its normalized text in Atom; the other kinds hold their operands in Parts, and
    // Not has exactly one.
    enum class TKind { ckAtom, ckAnd, ckOr, ckNot } Kind = TKind::ckAtom;
    std::string Atom;
    std::vector<TCondition> Parts;

    // For example A = 1 AND NOT B < 2 prints as And[A = 1; Not[B < 2]].
    std::string Text() const {
        if (Kind == TKind::ckAtom)
            return Atom;
        std::string text = Kind == TKind::ckAnd ? "And[" : Kind == TKind::ckOr ? "Or[" : "Not[";
        for (std::size_t i = 0; i < Parts.size(); ++i)
            text += (i ? "; " : "") + Parts[i].Text();
        return text + "]";
    }
};

// "a op b" with one comparison between two operands, written one way: "=" and "<>" with the
// sides in order, ">" and ">=" turned round.
std::string ComparisonText(const TTokens& tokens) {
    // Only one top-level comparison with operands on both sides is rewritten; anything else,
    // including predicates with the listed keywords, is joined unchanged.
    static const std::vector<std::string> comparisons = {"=", "<>", "<", "<=", ">", ">="};
    int depth = 0;
    std::size_t at = 0;
    int found = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        depth += DepthChange(tokens[i]);
        if (depth != 0)
            continue;
        if (tokens[i].Kind == TTokenKind::tkWord &&
            (tokens[i].Text == "NOT" || tokens[i].Text == "IS" || tokens[i].Text == "IN" ||
             tokens[i].Text == "LIKE" || tokens[i].Text == "BETWEEN" || tokens[i].Text == "ANY" ||
             tokens[i].Text == "ALL" || tokens[i].Text == "SOME"))
            return Join(tokens);
        if (tokens[i].Kind == TTokenKind::tkSymbol &&
            std::find(comparisons.begin(), comparisons.end(), tokens[i].Text) !=
                comparisons.end()) {
            at = i;
            ++found;
        }
    }
    if (found != 1 || at == 0 || at + 1 == tokens.size())
        return Join(tokens);
    std::string left = Join(tokens, 0, at), right = Join(tokens, at + 1, tokens.size());
    std::string op = tokens[at].Text;
    // B > A becomes A < B and B >= A becomes A <= B; these sides are swapped by the operator
    // alone, not ordered.
    if (op == ">" || op == ">=") {
        std::swap(left, right);
        op = op == ">" ? "<" : "<=";
    } else if ((op == "=" || op == "<>") && right < left) {
        std::swap(left, right);
    }
    return left + " " + op + " " + right;
}

class TConditionReader {
public:
    // Keeps a reference to the token list, which must outlive the reader.
    explicit TConditionReader(const TTokens& tokens) : Tokens(tokens) {}

    // An empty token list gives an atom with empty text.
    TCondition Read() {
        if (Tokens.empty())
            return {};
        TCondition condition = ReadOr(Tokens.size());
        if (Pos != Tokens.size()) // unreadable: compare the rest as it stands
            condition.Atom += " ?? " + Join(Tokens, Pos, Tokens.size());
        return condition;
    }

private:
    // Merges a part of the same kind into the list, so A AND (B AND C) gives And[A; B; C] rather
    // than a nested And.
    static void Add(TCondition& to, TCondition part) {
        if (part.Kind == to.Kind) // nested ANDs or ORs are one list
            for (TCondition& p : part.Parts)
                to.Parts.push_back(std::move(p));
        else
            to.Parts.push_back(std::move(part));
    }

    // Reads parts separated by the given word; a single part is returned as it is, without a
    // one-element list around it. OR over AND over NOT gives the usual precedence.
    TCondition ReadList(std::size_t end, std::string_view word, TCondition::TKind kind,
                        TCondition (TConditionReader::*readPart)(std::size_t)) {
        TCondition first = (this->*readPart)(end);
        if (Pos >= end || !IsWord(Tokens[Pos], word))
            return first;
        TCondition list;
        list.Kind = kind;
        Add(list, std::move(first));
        while (Pos < end && IsWord(Tokens[Pos], word)) {
            ++Pos;
            Add(list, (this->*readPart)(end));
        }
        return list;
    }

    TCondition ReadOr(std::size_t end) {
        return ReadList(end, "OR", TCondition::TKind::ckOr, &TConditionReader::ReadAnd);
    }

    TCondition ReadAnd(std::size_t end) {
        return ReadList(end, "AND", TCondition::TKind::ckAnd, &TConditionReader::ReadNot);
    }

    // Each NOT nests, so NOT NOT A gives Not[Not[A]].
    TCondition ReadNot(std::size_t end) {
        if (Pos < end && IsWord(Tokens[Pos], "NOT")) {
            ++Pos;
            TCondition negation;
            negation.Kind = TCondition::TKind::ckNot;
            negation.Parts.push_back(ReadNot(end));
            return negation;
        }
        return ReadPrimary(end);
    }

    // A parenthesised condition, or one comparison or predicate.
    TCondition ReadPrimary(std::size_t end) {
        if (Pos < end && IsSymbol(Tokens[Pos], "(")) {
            const std::size_t close = MatchingParenthesis(Pos);
            // The parentheses enclose a whole condition only when the closing one is followed by
            // the end, AND, OR or another ")"; so (A + B) = C is read as one comparison and
            // (SELECT ...) as an operand.
            const bool wholeCondition = close + 1 >= end || IsWord(Tokens[close + 1], "AND") ||
                                        IsWord(Tokens[close + 1], "OR") ||
                                        IsSymbol(Tokens[close + 1], ")");
            if (close < end && wholeCondition && !IsWord(Tokens[Pos + 1], "SELECT")) {
                ++Pos;
                TCondition inner = ReadOr(close);
                Pos = close + 1;
                return inner;
            }
        }
        const std::size_t start = Pos;
        int depth = 0;
        bool betweenBound = false; // the AND of "BETWEEN a AND b" belongs to the predicate
        // Stops at a top-level ")" closing the enclosing group, or at AND or OR outside a BETWEEN.
        for (; Pos < end; ++Pos) {
            const TToken& token = Tokens[Pos];
            if (depth == 0 && IsSymbol(token, ")"))
                break;
            if (depth == 0 && IsWord(token, "BETWEEN"))
                betweenBound = true;
            else if (depth == 0 && IsWord(token, "AND") && betweenBound)
                betweenBound = false;
            else if (depth == 0 && (IsWord(token, "AND") || IsWord(token, "OR")))
                break;
            depth += DepthChange(token);
        }
        TCondition atom;
        atom.Atom = ComparisonText(Slice(Tokens, start, Pos));
        return atom;
    }

    // Returns Tokens.size() when the parenthesis is never closed, which the caller's close < end
    // test rejects.
    std::size_t MatchingParenthesis(std::size_t open) const {
        int depth = 0;
        for (std::size_t i = open; i < Tokens.size(); ++i) {
            depth += DepthChange(Tokens[i]);
            if (depth == 0)
                return i;
        }
        return Tokens.size();
    }

    const TTokens& Tokens;
    // The one cursor that every Read method advances; a method returns with Pos after the last
    // token it consumed.
    std::size_t Pos = 0;
};

std::string ConditionText(const TTokens& tokens) {
    return TConditionReader(tokens).Read().Text();
}

// --- clauses ------------------------------------------------------------------------------

struct TClause {
    std::string Keyword; // SELECT, FROM, WHERE, GROUP BY, HAVING, ORDER BY
    TTokens Tokens;
};

// Keywords inside parentheses, such as those of a subquery, stay tokens of the enclosing clause.
// Tokens before any keyword fall into a clause with an empty keyword, and GROUP or ORDER without a
// following BY are ordinary tokens.
std::vector<TClause> SplitClauses(const TTokens& tokens) {
    std::vector<TClause> clauses;
    int depth = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const TToken& token = tokens[i];
        std::string keyword;
        if (depth == 0 && token.Kind == TTokenKind::tkWord) {
            const bool byFollows = i + 1 < tokens.size() && IsWord(tokens[i + 1], "BY");
            if (token.Text == "SELECT" || token.Text == "FROM" || token.Text == "WHERE" ||
                token.Text == "HAVING")
                keyword = token.Text;
            else if ((token.Text == "GROUP" || token.Text == "ORDER") && byFollows)
                keyword = token.Text + " BY";
        }
        if (!keyword.empty()) {
            clauses.push_back({keyword, {}});
            // Skips the BY token so it does not enter the clause's tokens.
            if (keyword.ends_with(" BY"))
                ++i;
            continue;
        }
        depth += DepthChange(token);
        if (clauses.empty())
            clauses.push_back({"", {}});
        clauses.back().Tokens.push_back(token);
    }
    return clauses;
}

// Requires at least one digit after FIELD_, and only digits: FIELD_12 matches, FIELD_ and FIELD_1A
// do not. Names arrive upper-cased from the tokenizer.
bool IsGeneratedAlias(const std::string& name) {
    return name.size() > 6 && name.starts_with("FIELD_") &&
           std::all_of(name.begin() + 6, name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// A token that can end an expression: any non-symbol, or a closing parenthesis.
bool IsOperand(const TToken& token) {
    return token.Kind != TTokenKind::tkSymbol || token.Text == ")";
}

std::string SelectText(const TTokens& tokens) {
    // FIRST n, SKIP n and DISTINCT or ALL before the list.
    std::size_t i = 0;
    std::string head;
    while (i < tokens.size()) {
        if ((IsWord(tokens[i], "FIRST") || IsWord(tokens[i], "SKIP")) && i + 1 < tokens.size()) {
            head += tokens[i].Text + " " + tokens[i + 1].Text + " ";
            i += 2;
        } else if (IsWord(tokens[i], "DISTINCT") || IsWord(tokens[i], "ALL")) {
            head += tokens[i].Text + " ";
            ++i;
        } else {
            break;
        }
    }
    std::string text = head.empty() ? "" : "head: " + head + "\n";
    text += "select:";
    for (TTokens item : SplitList(Slice(tokens, i, tokens.size()))) {
        // "expression AS name" or "expression name"; generated names do not count.
        std::string alias;
        const std::size_t n = item.size();
        // COUNT(*) C has the alias C because ")" ends an operand; A + B and T . ID have none
        // because the word before the last is an operator or the dot.
        if (n >= 3 && IsWord(item[n - 2], "AS")) {
            alias = item[n - 1].Text;
            item.resize(n - 2);
        } else if (n >= 2 && item[n - 1].Kind != TTokenKind::tkSymbol && IsOperand(item[n - 2]) &&
                   !IsSymbol(item[n - 2], ".")) {
            alias = item[n - 1].Text;
            item.resize(n - 1);
        }
        text += " " + Join(item);
        // Dropping generated aliases makes A AS FIELD_1 describe the same as plain A.
        if (!alias.empty() && !IsGeneratedAlias(alias))
            text += " AS " + alias;
        text += " |";
    }
    return text;
}

bool StartsJoin(const TToken& token) {
    for (const char* word : {"JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "NATURAL"})
        if (IsWord(token, word))
            return true;
    return false;
}

// For example T1 LEFT OUTER JOIN T2 ON T2.ID = T1.ID, T3 gives the lines "from: T1", "join LEFT:
// T2 ON T1 . ID = T2 . ID" and "join CROSS: T3".
std::string FromText(const TTokens& tokens) {
    std::string text;
    std::size_t i = 0;
    std::string kind = "from";
    // The loop also runs for empty input, which gives the single line "from: ".
    while (i <= tokens.size()) {
        // The source: everything up to ON, a join, a comma or the end.
        const std::size_t start = i;
        int depth = 0;
        while (i < tokens.size() &&
               !(depth == 0 &&
                 (IsWord(tokens[i], "ON") || StartsJoin(tokens[i]) || IsSymbol(tokens[i], ",")))) {
            depth += DepthChange(tokens[i]);
            ++i;
        }
        std::string line = kind + ": " + Join(tokens, start, i);
        if (i < tokens.size() && IsWord(tokens[i], "ON")) {
            const std::size_t conditionStart = ++i;
            depth = 0;
            while (i < tokens.size() &&
                   !(depth == 0 && (StartsJoin(tokens[i]) || IsSymbol(tokens[i], ",")))) {
                depth += DepthChange(tokens[i]);
                ++i;
            }
            line += " ON " + ConditionText(Slice(tokens, conditionStart, i));
        }
        text += (text.empty() ? "" : "\n") + line;
        if (i >= tokens.size())
            break;
        // The next source's kind: a comma, or the join words in one spelling.
        if (IsSymbol(tokens[i], ",")) {
            kind = "join CROSS";
            ++i;
            continue;
        }
        std::string side;
        // OUTER and INNER are dropped from the join words, so JOIN and INNER JOIN both give join
        // INNER, and LEFT OUTER JOIN gives join LEFT.
        for (; i < tokens.size() && !IsWord(tokens[i], "JOIN"); ++i)
            if (!IsWord(tokens[i], "OUTER") && !IsWord(tokens[i], "INNER"))
                side += " " + tokens[i].Text;
        kind = "join" + (side.empty() ? std::string(" INNER") : side);
        ++i; // JOIN
    }
    return text;
}

// ASC and ASCENDING are dropped, and DESC and DESCENDING become " DESC": A ASC, B DESCENDING gives
// "order: A | B DESC |".
std::string OrderText(const TTokens& tokens) {
    std::string text = "order:";
    for (TTokens key : SplitList(tokens)) {
        std::string direction;
        if (!key.empty() && (IsWord(key.back(), "ASC") || IsWord(key.back(), "ASCENDING"))) {
            key.pop_back();
        } else if (!key.empty() &&
                   (IsWord(key.back(), "DESC") || IsWord(key.back(), "DESCENDING"))) {
            key.pop_back();
            direction = " DESC";
        }
        text += " " + Join(key) + direction + " |";
    }
    return text;
}

// Writes each top-level comma item as joined tokens, so GROUP BY A, F(B, C) gives "group: A | F (
// B , C ) |".
std::string ListText(const std::string& label, const TTokens& tokens) {
    std::string text = label + ":";
    for (const TTokens& item : SplitList(tokens))
        text += " " + Join(item) + " |";
    return text;
}

} // namespace

// Lines follow the clauses in input order; a FROM clause with joins adds one line per source.
std::string DescribeClauses(std::string_view sql) {
    std::string text;
    for (const TClause& clause : SplitClauses(Tokenize(sql))) {
        std::string line;
        if (clause.Keyword == "SELECT")
            line = SelectText(clause.Tokens);
        else if (clause.Keyword == "FROM")
            line = FromText(clause.Tokens);
        else if (clause.Keyword == "WHERE")
            line = "where: " + ConditionText(clause.Tokens);
        else if (clause.Keyword == "HAVING")
            line = "having: " + ConditionText(clause.Tokens);
        else if (clause.Keyword == "GROUP BY")
            line = ListText("group", clause.Tokens);
        else if (clause.Keyword == "ORDER BY")
            line = OrderText(clause.Tokens);
        else
            line = "other: " + Join(clause.Tokens);
        text += line + "\n";
    }
    return text;
}

// Compares the upper-cased word against word tokens only, so it is not found inside string
// literals, quoted names or as part of a longer name.
bool ContainsWord(std::string_view sql, std::string_view word) {
    const std::string wanted = Upper(word);
    const TTokens tokens = Tokenize(sql);
    return std::any_of(tokens.begin(), tokens.end(),
                       [&](const TToken& token) { return IsWord(token, wanted); });
}

} // namespace orv::qb::test
