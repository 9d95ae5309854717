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
    std::vector<int> stack;
    auto popToList = [&] {
        const int op = stack.back();
        stack.pop_back();
        if (op <= kOr)
            list.Add().WorkSlot = op;
    };
    while (!AtEnd()) {
        const TQBTokenKind kind = Kind();
        if (kind & qtkValueStartMask) {
            TQBCriterion& criterion = list.Add();
            criterion.WorkSlot = -1;
            const long before = FScanner->TokenNumber();
            ParseCondition(criterion);
            if (FState == psError)
                return;
            if (FScanner->TokenNumber() == before)
                NextToken();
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
        else if (kind & qtkKeyword)
            break;
        else {
            NextToken();
            continue;
        }
        if (op == kAnd || op == kOr) {
            while (!stack.empty() && Precedence(stack.back()) >= Precedence(op))
                popToList();
            stack.push_back(op);
        } else if (op == kNot || op == kOpen) {
            // A prefix operator has no left operand, so nothing before it is complete yet.
            stack.push_back(op);
        } else {
            while (!stack.empty() && stack.back() != kOpen)
                popToList();
            if (stack.empty()) {
                FState = psError;
                return;
            }
            stack.pop_back();
        }
        NextToken();
    }
    while (!stack.empty()) {
        if (stack.back() == kOpen) {
            // A parenthesis left open by the end of the conditions.
            FState = psError;
            return;
        }
        popToList();
    }

    // The list is in postfix order: fold each operator with the items just before it.
    for (;;) {
        int marker = -1;
        for (int i = 0; i < list.Count(); ++i)
            if (IsMarker(list[i])) {
                marker = i;
                break;
            }
        if (marker < 0)
            break;
        const int op = list[marker].WorkSlot;
        const int needed = op == kNot ? 1 : 2;
        if (marker < needed) {
            list.Delete(marker);
            continue;
        }
        TQBCriterion& group = list[marker];
        group.WorkSlot = -1;
        const TQBGroupKind groupKind = op == kNot ? qgkNot : op == kAnd ? qgkAll : qgkAny;
        group.Group().SetGroupKind(groupKind);
        for (int n = 0; n < needed; ++n) {
            std::unique_ptr<TQBCriterion> operand = list.Extract(marker - needed);
            if (op != kNot && operand->IsGroup() && operand->Group().GroupKind() == groupKind) {
                TQBCriterions& members = operand->Group();
                while (members.Count() > 0)
                    group.Group().InsertItem(group.Group().Count(), members.Extract(0));
            } else {
                group.Group().InsertItem(group.Group().Count(), std::move(operand));
            }
        }
    }
    for (int i = 0; i < list.Count(); ++i)
        if (list[i].IsGroup())
            Normalise(list[i].Group());

    TQBUpdateGuard guard(target);
    target.DeleteAll();
    if (list.Count() == 1 && list[0].IsGroup()) {
        std::unique_ptr<TQBCriterion> root = list.Extract(0);
        target.SetGroupKind(root->Group().GroupKind());
        while (root->Group().Count() > 0)
            target.InsertItem(target.Count(), root->Group().Extract(0));
    } else {
        target.SetGroupKind(qgkAll);
        while (list.Count() > 0)
            target.InsertItem(target.Count(), list.Extract(0));
    }
}

void TQBSelectParser::ParseCondition(TQBCriterion& criterion) {
    std::string words;
    bool wordsPending = false;
    TQBScannerState firstWordState;
    const TQBOperator* partialMatch = nullptr;
    bool leftRead = false;
    bool operandRead = false;
    while (!AtEnd()) {
        const TQBTokenKind kind = Kind();
        const bool valueStart = (kind & qtkValueStartMask) != 0;
        const bool operatorWord = (kind & (qtkKeyword | qtkComparison)) && !(kind & qtkFunction);
        if (valueStart && !wordsPending) {
            if (leftRead)
                break; // the next condition begins without a connector
            ParseExpression(criterion.LeftExpression(), 0, {}, 0x5001);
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
                break;
            }
            if (partial) {
                partialMatch = op;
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
            partialMatch = nullptr;
            operandRead = true;
            if (IsDelimiterToken(')'))
                break;
            continue;
        }
        if (valueStart && wordsPending) {
            criterion.SetOperatorCaption(words);
            if (criterion.Operands().Count() == 0)
                criterion.Operands().Add();
            TQBFunctionDef& operand = criterion.Operands()[criterion.Operands().Count() - 1];
            ParseExpression(operand, 0, {"."}, 0x5001);
            if (FState == psError)
                return;
            wordsPending = false;
            words.clear();
            partialMatch = nullptr;
            operandRead = true;
            continue;
        }
        if (partialMatch && !operandRead) {
            criterion.SetOperatorCaption(partialMatch->Caption);
            wordsPending = false;
            words.clear();
            partialMatch = nullptr;
            NextToken();
            continue;
        }
        break;
    }
}

bool TQBSelectParser::ReadOperands(TQBCriterion& criterion, const TQBOperator& op) {
    for (int i = 1; i <= op.Count; ++i) {
        if (!op.Prefix.empty()) {
            if (FScanner->TokenQuote() != 0 || !SameText(Tok(), op.Prefix))
                return false;
            NextToken();
        }
        if (IsKeywordToken("SELECT")) {
            TQBFunctionDef& operand = criterion.Operands().Add();
            operand.SetText(ReadRawSubselect());
            operand.SetKind(qekOther);
        } else {
            for (;;) {
                const long before = FScanner->TokenNumber();
                TQBFunctionDef& operand = criterion.Operands().Add();
                // A list item ends at "," or at the list's closing parenthesis.
                ParseExpression(operand, 0, {"."}, 0x5001);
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
