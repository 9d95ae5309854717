#pragma once

#include "querybuilder/TQBFunctionDef.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orv::qb {

enum TQBGroupKind : std::uint8_t {
    qgkAll = 0,    // all of following are met
    qgkAny = 1,    // any
    qgkNone = 2,   // none
    qgkNotAll = 3, // not all
    qgkNot = 4,    // a negated single group
};

class TQBCriterions;

// One condition (LeftExpression OperatorCaption Operands), or, when Group is not empty, a
// nested group of conditions.
class TQBCriterion : public TQBCollectionItem {
public:
    TQBCriterion();
    ~TQBCriterion() override;

    // Created on first use: most criteria are plain conditions.
    TQBCriterions& Group() const;
    bool IsGroup() const;
    const std::string& OperatorCaption() const { return FOperatorCaption; }
    void SetOperatorCaption(std::string caption);
    TQBFunctionDefs& Operands() const { return *FOperands; }
    TQBFunctionDef& LeftExpression() const { return *FLeftExpression; }

    // A new parser link also makes sure the caption names one of its operators.
    void SetParser(TQBSelectParser* parser) override;
    // Empty for a condition that is still being written (Incomplete).
    std::string GetSQL() const;
    void Assign(const TQBCriterion& source);

    // A condition whose left side or one of whose value slots is still blank: it is left
    // out of the SQL until filled in, since it would not be valid there. A condition read
    // from SQL with no value at all for a one-value operator (a boolean column, written as
    // the left side alone) is complete.
    bool Incomplete() const;

    // Scratch value of the criteria parser; -1 outside parsing.
    int WorkSlot = -1;

private:
    // A plain field written with each part of its dotted name quoted as needed.
    std::string NodeSQL(const TQBFunctionDef& node) const;
    void CheckCaption();

    mutable std::unique_ptr<TQBCriterions> FGroup;
    std::string FOperatorCaption;
    std::unique_ptr<TQBFunctionDefs> FOperands;
    std::unique_ptr<TQBFunctionDef> FLeftExpression;
};

// A group of conditions joined by its GroupKind.
class TQBCriterions : public TQBCollection<TQBCriterion> {
public:
    using TQBCollection<TQBCriterion>::TQBCollection;

    TQBGroupKind GroupKind() const { return FGroupKind; }
    void SetGroupKind(TQBGroupKind kind);
    // The criterion this group is nested in; nullptr for the top level.
    TQBCriterion* OwnerCriterion() const { return static_cast<TQBCriterion*>(OwnerItem()); }

    // The conditions joined by AND or OR, each on its own line.
    virtual std::string GetSQL() const;
    void Assign(const TQBCriterions& source);

private:
    TQBGroupKind FGroupKind = qgkAll;
};

// The WHERE clause.
class TQBWhereItems : public TQBCriterions {
public:
    using TQBCriterions::TQBCriterions;
    std::string GetSQL() const override;
};

// The HAVING clause; written only while the query has GROUP BY entries.
class TQBHavingItems : public TQBCriterions {
public:
    using TQBCriterions::TQBCriterions;
    std::string GetSQL() const override;
};

} // namespace orv::qb
