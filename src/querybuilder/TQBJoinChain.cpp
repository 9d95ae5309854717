/*
 * Builds the FROM-clause text from the query's tables and joins. BuildFromText groups the tables
 * that joins connect into components, merges components that share a table, and adds every other
 * non-pseudo table as a component of its own. The components are then written with commas between
 * them. ChainText writes each component of several tables as a chain of "JOIN ... ON" clauses. It
 * uses TChainSearch to find an order in which each table after the first is joined only to tables
 * already placed, and in which the joins it takes agree on one join type. When no such order
 * exists, or the search runs past kSearchBudget steps, a runtime_error carrying kNoChainMessage is
 * thrown.
 */
#include "querybuilder/TQBJoinChain.h"

#include "querybuilder/TQBSelectParser.h"

#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace orv::qb {

namespace {

constexpr const char* kNoChainMessage = "Cannot build right JOIN expression for this query";
// Placements tried before giving up; ordinary queries need a handful per table.
constexpr long kSearchBudget = 200000;

using TComponent = std::vector<TQBTableDef*>;

// Linear search, since components are small vectors of table pointers.
bool Holds(const TComponent& component, const TQBTableDef* table) {
    for (const TQBTableDef* member : component)
        if (member == table)
            return true;
    return false;
}

// Join type as seen from the table being added: a left table joined to a bound right table
// sees LEFT and RIGHT swapped.
TQBJoinType NormalisedType(const TQBJoinDef& join, const TQBTableDef* added) {
    // Take join A LEFT OUTER B with A added after B: the text must read "B RIGHT OUTER JOIN A" to
    // keep all of A's rows. The swap applies only when the right side names a table.
    if (added == join.LeftTableDef && join.RightTableDef) {
        if (join.JoinType == qjtLeftOuter)
            return qjtRightOuter;
        if (join.JoinType == qjtRightOuter)
            return qjtLeftOuter;
    }
    return join.JoinType;
}

// Depth-first search for an order in which every further table is joined to one already
// placed, with all of its joins agreeing on the join type.
class TChainSearch {
public:
    // Maps each join's two sides to component indices once. A side with no table is kUnbound; a
    // table outside the component is kElsewhere.
    TChainSearch(const TComponent& component, std::vector<const TQBJoinDef*> joins)
        : FComponent(component), FJoins(std::move(joins)) {
        const int n = static_cast<int>(FComponent.size());
        for (const TQBJoinDef* join : FJoins) {
            FLeft.push_back(SideIndex(join->LeftTableDef));
            FRight.push_back(SideIndex(join->RightTableDef));
        }
        FPlaced.assign(n, false);
        FTaken.assign(n, {});
        FRemaining.assign(FJoins.size(), true);
    }

    // Tries each table as the first one. FFailed is cleared for each start because the start
    // table's joins with no bound side are never taken, so which joins remain for a given placed
    // set depends on the start.
    bool Run() {
        const int n = static_cast<int>(FComponent.size());
        for (int start = 0; start < n; ++start) {
            FPlaced.assign(n, false);
            FRemaining.assign(FJoins.size(), true);
            FTaken.assign(n, {});
            FFailed.clear();
            FOrder = {start};
            FPlaced[start] = true;
            if (Place())
                return true;
        }
        return false;
    }

    const std::vector<int>& Order() const { return FOrder; }
    const std::vector<int>& TakenBy(int table) const { return FTaken[table]; }
    const TQBJoinDef& Join(int index) const { return *FJoins[index]; }

private:
    static constexpr int kUnbound = -1;
    static constexpr int kElsewhere = -2;

    int SideIndex(const TQBTableDef* table) const {
        if (!table)
            return kUnbound;
        for (size_t i = 0; i < FComponent.size(); ++i)
            if (FComponent[i] == table)
                return static_cast<int>(i);
        return kElsewhere;
    }

    bool ConnectsToPlaced(int join, int candidate) const {
        // A join to a table outside the component (kElsewhere) never connects, so it is never
        // taken.
        auto otherSideCounts = [this](int side) {
            return side == kUnbound || (side >= 0 && FPlaced[side]);
        };
        return (FLeft[join] == candidate && otherSideCounts(FRight[join])) ||
               (FRight[join] == candidate && otherSideCounts(FLeft[join]));
    }

    bool Place() {
        const int n = static_cast<int>(FComponent.size());
        if (static_cast<int>(FOrder.size()) == n)
            return true;
        // Within one start, the remaining joins follow from the placed set alone, so a set that
        // has failed once will fail again.
        if (FFailed.count(FPlaced))
            return false;
        for (int candidate = 0; candidate < n; ++candidate) {
            if (FPlaced[candidate])
                continue;
            // FSteps is not reset in Run, so the budget covers all starts together.
            if (++FSteps > kSearchBudget)
                throw std::runtime_error(kNoChainMessage);
            std::vector<int> taking;
            for (size_t j = 0; j < FJoins.size(); ++j)
                if (FRemaining[j] && ConnectsToPlaced(static_cast<int>(j), candidate))
                    taking.push_back(static_cast<int>(j));
            // A table with no join to the placed tables cannot come next in the chain.
            if (taking.empty())
                continue;
            const TQBJoinType type = NormalisedType(*FJoins[taking[0]], FComponent[candidate]);
            bool agree = true;
            for (int j : taking)
                agree = agree && NormalisedType(*FJoins[j], FComponent[candidate]) == type;
            // For example, if C joins A by LEFT OUTER and B by INNER, one keyword cannot cover
            // both, so C waits for another order.
            if (!agree)
                continue;
            FPlaced[candidate] = true;
            FOrder.push_back(candidate);
            for (int j : taking)
                FRemaining[j] = false;
            FTaken[candidate] = taking;
            // On failure every change made for this candidate is undone, in reverse order, before
            // the next candidate is tried.
            if (Place())
                return true;
            FTaken[candidate].clear();
            for (int j : taking)
                FRemaining[j] = true;
            FOrder.pop_back();
            FPlaced[candidate] = false;
        }
        // Records this placed set as a dead end for the current start.
        FFailed.insert(FPlaced);
        return false;
    }

    const TComponent& FComponent;
    std::vector<const TQBJoinDef*> FJoins;
    std::vector<int> FLeft;
    std::vector<int> FRight;
    std::vector<bool> FPlaced;
    std::vector<bool> FRemaining;
    std::vector<std::vector<int>> FTaken;
    std::vector<int> FOrder;
    std::unordered_set<std::vector<bool>> FFailed;
    long FSteps = 0;
};

std::string JoinKeyword(TQBJoinType type) {
    switch (type) {
    case qjtLeftOuter:
        return "LEFT OUTER JOIN";
    case qjtRightOuter:
        return "RIGHT OUTER JOIN";
    case qjtFullOuter:
        return "FULL OUTER JOIN";
    case qjtInner:
    default:
        return "INNER JOIN";
    }
}

std::string ChainText(const TComponent& component, const TQBJoinDefs& joins,
                      const TQBSelectParser* parser) {
    // A single table needs no search.
    if (component.size() == 1)
        return " " + component[0]->GetSQL();
    std::vector<const TQBJoinDef*> taking;
    for (const auto& join : joins)
        if (Holds(component, join->LeftTableDef) || Holds(component, join->RightTableDef))
            taking.push_back(join.get());
    TChainSearch search(component, std::move(taking));
    if (!search.Run())
        throw std::runtime_error(kNoChainMessage);
    auto keyword = [parser](std::string_view text) {
        return parser ? parser->FormatKeyword(text) : std::string(text);
    };
    const std::vector<int>& order = search.Order();
    std::string text = " " + component[order[0]]->GetSQL();
    for (size_t k = 1; k < order.size(); ++k) {
        const TQBTableDef* table = component[order[k]];
        const std::vector<int>& taken = search.TakenBy(order[k]);
        // The search made all taken joins agree, so the first one gives the keyword.
        const TQBJoinType type = NormalisedType(search.Join(taken[0]), table);
        // Gives " T1\r\n INNER JOIN T2 ON c1\r\n  AND c2", with the words formatted by the parser
        // when there is one.
        text += "\r\n " + keyword(JoinKeyword(type)) + " " + table->GetSQL() + " " + keyword("ON") +
                " ";
        for (size_t i = 0; i < taken.size(); ++i) {
            if (i > 0)
                text += "\r\n  " + keyword("AND") + " ";
            text += search.Join(taken[i]).GetSQL();
        }
    }
    return text;
}

} // namespace

// With joins null, each non-pseudo table becomes its own component and the tables are only listed
// with commas.
std::string BuildFromText(const TQBTableDefs& tables, const TQBJoinDefs* joins) {
    const TQBSelectParser* parser = tables.Parser();
    std::vector<TComponent> components;
    if (joins) {
        for (const auto& join : *joins) {
            TQBTableDef* left = tables.FindByAlias(join->LeftTable);
            TQBTableDef* right = tables.FindByAlias(join->RightTable);
            // Joins whose aliases do not resolve to tables, or that touch a pseudo table, add
            // nothing.
            if (!left || !right || left->IsPseudoTable() || right->IsPseudoTable())
                continue;
            bool held = false;
            // The loop does not stop at the first match, so a join that bridges two components
            // adds tables to both; the merge pass below joins them.
            for (TComponent& component : components) {
                const bool hasLeft = Holds(component, left);
                const bool hasRight = Holds(component, right);
                if (!hasLeft && !hasRight)
                    continue;
                held = true;
                if (!hasLeft)
                    component.push_back(left);
                if (!hasRight)
                    component.push_back(right);
            }
            if (!held)
                components.push_back(left == right ? TComponent{left} : TComponent{left, right});
        }
        // Merge components that share a table, each into the first earlier one.
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t c = components.size(); c-- > 1;) {
                for (size_t e = 0; e < c; ++e) {
                    bool shares = false;
                    for (const TQBTableDef* table : components[c])
                        shares = shares || Holds(components[e], table);
                    if (!shares)
                        continue;
                    for (TQBTableDef* table : components[c])
                        if (!Holds(components[e], table))
                            components[e].push_back(table);
                    components.erase(components.begin() + static_cast<long>(c));
                    merged = true;
                    break;
                }
            }
        }
    }
    // Tables in no join come after the join components, in table order.
    for (const auto& table : tables) {
        if (table->IsPseudoTable())
            continue;
        bool held = false;
        for (const TComponent& component : components)
            held = held || Holds(component, table.get());
        if (!held)
            components.push_back({table.get()});
    }
    std::string text;
    for (const TComponent& component : components) {
        if (component.empty())
            continue;
        if (!text.empty())
            text += ",\r\n";
        text += joins ? ChainText(component, *joins, parser) : " " + component[0]->GetSQL();
    }
    return text;
}

} // namespace orv::qb
