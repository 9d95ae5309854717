// WHERE and HAVING: conditions, and the precedence parser that builds their tree.
#include "querybuilder/QBStringUtils.h"
#include "querybuilder/TQBSelectParser.h"

namespace orv::qb {

namespace {

enum : int { kNot = 0, kAnd = 1, kOr = 2, kOpen = 3, kClose = 4 };

int Precedence(int op) {
    switch (op) {
    case kNot:
        return 4;
    case kAnd:
        return 3;
    case kOr:
        return 2;
    case kClose:
        return 1;
    default:
        return 0;
    }
}

bool IsMarker(const TQBCriterion& criterion) {
    return criterion.WorkSlot >= kNot && criterion.WorkSlot <= kOr;
}

// NOT over a single All or Any group becomes Not all or None over that group's members.
void Normalise(TQBCriterions& group) {
    if (group.GroupKind() == qgkNot && group.Count() == 1 && group[0].IsGroup()) {
        TQBCriterions& child = group[0].Group();
        if (child.GroupKind() == qgkAll || child.GroupKind() == qgkAny) {
            group.SetGroupKind(child.GroupKind() == qgkAll ? qgkNotAll : qgkNone);
            std::unique_ptr<TQBCriterion> wrapper = group.Extract(0);
            TQBCriterions& members = wrapper->Group();
            while (members.Count() > 0)
                group.InsertItem(group.Count(), members.Extract(0));
        }
    }
    for (int i = 0; i < group.Count(); ++i)
        if (group[i].IsGroup())
            Normalise(group[i].Group());
}

} // namespace

void TQBSelectParser::ParseCriteria(TQBCriterions& target) {
    TQBCriterions list;
    list.SetParser(this);
    std::vector<int> operators;
    auto popToList = [&] {
        const int op = operators.back();
        operators.pop_back();
        if (op <= kOr)
            list.Add().WorkSlot = op;
    };
    // Conditions and connectors must alternate; anything else is a syntax error rather than
    // something to drop, since dropping it would change the statement.
    bool afterOperand = false;
    bool anyToken = false;
    while (!AtEnd()) {
        const TQBTokenKind kind = Kind();
        if ((kind & qtkValueStartMask) || AtKeywordCall()) {
            if (afterOperand) {
                FState = psError;
                return;
            }
            TQBCriterion& criterion = list.Add();
            criterion.WorkSlot = -1;
            const long before = FScanner->TokenNumber();
            ParseCondition(criterion);
            if (FState == psError)
                return;
            if (FScanner->TokenNumber() == before) {
                FState = psError;
                return;
            }
            afterOperand = true;
            anyToken = true;
            continue;
        }
        int op;
        if (IsKeywordToken("NOT"))
            op = kNot;
        else if (IsKeywordToken("AND"))
            op = kAnd;
        else if (IsKeywordToken("OR"))
            op = kOr;
        else if (IsDelimiterToken('('))
            op = kOpen;
        else if (IsDelimiterToken(')'))
            op = kClose;
        else if ((kind & qtkKeyword) && (afterOperand || !anyToken))
            break;
        else {
            FState = psError;
            return;
        }
        const bool needsOperandBefore = op == kAnd || op == kOr || op == kClose;
        if (needsOperandBefore != afterOperand) {
            FState = psError;
            return;
        }
        anyToken = true;
        if (op == kAnd || op == kOr) {
            while (!operators.empty() && Precedence(operators.back()) >= Precedence(op))
                popToList();
            operators.push_back(op);
            afterOperand = false;
        } else if (op == kNot || op == kOpen) {
            // A prefix operator has no left operand, so nothing before it is complete yet.
            operators.push_back(op);
        } else {
            while (!operators.empty() && operators.back() != kOpen)
                popToList();
            if (operators.empty()) {
                FState = psError;
                return;
            }
            operators.pop_back();
        }
        NextToken();
    }
    if (anyToken && !afterOperand) {
        // A connector with nothing after it.
        FState = psError;
        return;
    }
    while (!operators.empty()) {
        if (operators.back() == kOpen) {
            // A parenthesis left open by the end of the conditions.
            FState = psError;
            return;
        }
        popToList();
    }

    // The list is in postfix order: each operator folds the items just before it, which
    // are the top of a stack of the items read so far.
    std::vector<std::unique_ptr<TQBCriterion>> folded;
    for (std::unique_ptr<TQBCriterion>& item : list.ExtractAll()) {
        if (!IsMarker(*item)) {
            folded.push_back(std::move(item));
            continue;
        }
        const int op = item->WorkSlot;
        const size_t needed = op == kNot ? 1 : 2;
        if (folded.size() < needed)
            continue; // an operator without enough operands is dropped
        item->WorkSlot = -1;
        const TQBGroupKind groupKind = op == kNot ? qgkNot : op == kAnd ? qgkAll : qgkAny;
        TQBCriterions& group = item->Group();
        group.SetGroupKind(groupKind);
        for (size_t n = folded.size() - needed; n < folded.size(); ++n) {
            std::unique_ptr<TQBCriterion>& operand = folded[n];
            if (op != kNot && operand->IsGroup() && operand->Group().GroupKind() == groupKind) {
                for (std::unique_ptr<TQBCriterion>& member : operand->Group().ExtractAll())
                    group.InsertItem(group.Count(), std::move(member));
            } else {
                group.InsertItem(group.Count(), std::move(operand));
            }
        }
        folded.resize(folded.size() - needed);
        folded.push_back(std::move(item));
    }
    for (const std::unique_ptr<TQBCriterion>& item : folded)
        if (item->IsGroup())
            Normalise(item->Group());

    TQBUpdateGuard guard(target);
    target.DeleteAll();
    if (folded.size() == 1 && folded[0]->IsGroup()) {
        target.SetGroupKind(folded[0]->Group().GroupKind());
        for (std::unique_ptr<TQBCriterion>& member : folded[0]->Group().ExtractAll())
            target.InsertItem(target.Count(), std::move(member));
    } else {
        target.SetGroupKind(qgkAll);
        for (std::unique_ptr<TQBCriterion>& item : folded)
            target.InsertItem(target.Count(), std::move(item));
    }
}

void TQBSelectParser::ParseCondition(TQBCriterion& criterion) {
    std::string words;
    bool wordsPending = false;
    TQBScannerState firstWordState;
    bool leftRead = false;
    bool operandRead = false;
    while (!AtEnd()) {
        const TQBTokenKind kind = Kind();
        const bool keywordCall = AtKeywordCall();
        const bool valueStart = (kind & qtkValueStartMask) != 0 || keywordCall;
        const bool operatorWord =
            (kind & (qtkKeyword | qtkComparison)) && !(kind & qtkFunction) && !keywordCall;
        if (valueStart && !wordsPending) {
            if (leftRead)
                break; // the next condition begins without a connector
            ParseExpression(criterion.LeftExpression(), 0, {}, qtkOperandEndMask);
            if (FState == psError)
                return;
            leftRead = true;
            if (IsDelimiterToken(')'))
                break;
            continue;
        }
        if (operatorWord) {
            if (operandRead && !wordsPending) {
                // A condition has one operator; a second one belongs to what follows.
                break;
            }
            if (!wordsPending) {
                firstWordState = FScanner->SaveState();
                words = Tok();
                wordsPending = true;
            } else {
                words += FScanner->BlankCount() > 0 ? " " + Tok() : Tok();
            }
            bool partial = false;
            const TQBOperator* op = FOperators->FindByNamePrefix(words, partial);
            if (!op || !leftRead) {
                // Not an operator of this condition: leave the words to the caller.
                FScanner->RestoreState(firstWordState);
                wordsPending = false;
                break;
            }
            if (partial) {
                NextToken();
                continue;
            }
            NextToken();
            if (!ReadOperands(criterion, *op)) {
                FState = psError;
                return;
            }
            criterion.SetOperatorCaption(op->Caption);
            wordsPending = false;
            words.clear();
            operandRead = true;
            if (IsDelimiterToken(')'))
                break;
            continue;
        }
        if (!wordsPending && leftRead && !operandRead && AtBangEquals()) {
            // Firebird's "!=" is the "<>" of the operator list; the scanner reads it as a
            // delimiter and a comparison.
            const TQBOperator* op = FOperators->FindByName("<>");
            NextToken();
            NextToken();
            if (!op || !ReadOperands(criterion, *op)) {
                FState = psError;
                return;
            }
            criterion.SetOperatorCaption(op->Caption);
            operandRead = true;
            if (IsDelimiterToken(')'))
                break;
            continue;
        }
        if (wordsPending) {
            // Operator words that name no operator ("x IS 5", "x IS )") cannot be written
            // back without losing their operand or changing the condition.
            FState = psError;
            return;
        }
        break;
    }
    if (wordsPending)
        FState = psError; // the text ended inside an operator
}

bool TQBSelectParser::ReadOperands(TQBCriterion& criterion, const TQBOperator& op) {
    for (int i = 1; i <= op.Count; ++i) {
        if (!op.Prefix.empty()) {
            if (FScanner->TokenQuote() != 0 || !SameText(Tok(), op.Prefix))
                return false;
            NextToken();
        }
        if (!op.Prefix.empty() && IsKeywordToken("SELECT")) {
            // A sub-select inside the operator's parentheses, kept as text; it must close.
            TQBFunctionDef& operand = criterion.Operands().Add();
            operand.SetText(ReadRawSubselect());
            operand.SetKind(qekOther);
            if (AtEnd())
                return false;
        } else {
            for (;;) {
                const long before = FScanner->TokenNumber();
                TQBFunctionDef& operand = criterion.Operands().Add();
                // A list item ends at "," or at the list's closing parenthesis.
                ParseExpression(operand, 0, {"."}, qtkOperandEndMask);
                if (FState == psError)
                    return false;
                if (FScanner->TokenNumber() == before)
                    return false;
                if (!(op.CommaList && IsDelimiterToken(',')))
                    break;
                NextToken();
            }
        }
        if (!op.Postfix.empty()) {
            if (FScanner->TokenQuote() != 0 || !SameText(Tok(), op.Postfix))
                return false;
            NextToken();
        }
        if (i < op.Count && !op.Relate.empty()) {
            if (FScanner->TokenQuote() != 0 || !SameText(Tok(), op.Relate))
                return false;
            NextToken();
        }
    }
    return true;
}

std::string TQBSelectParser::ReadRawSubselect() {
    std::string text;
    std::string previous;
    TQBTokenKind previousKind = 0;
    int depth = 0;
    while (!AtEnd()) {
        if (IsDelimiterToken('(')) {
            ++depth;
        } else if (IsDelimiterToken(')')) {
            if (depth == 0)
                break;
            --depth;
        }
        if (!text.empty() && NeedSpace(previous, Tok(), Kind(), previousKind))
            text += ' ';
        text += NormalisedToken();
        previous = Tok();
        previousKind = Kind();
        NextToken();
    }
    return text;
}

} // namespace orv::qb
