/*
 * Implements join conditions and the model's list of them. Each setter snapshots the values,
 * writes one member, looks a table link up again when a table reference moves, and passes the
 * snapshot to ChangedFrom. ChangedFrom reports qckJoinChanged, but only when the join sits in the
 * parser's own join list while changes are recorded; it then signals the collection. The list
 * binds table references to table pointers by alias in three ways: BindJoin raises
 * EQBJoinBindError, BindTables raises runtime_error, and RebindQuietly never raises. Mirroring
 * helpers let callers read and set the type and operator from either table's side.
 */
#include "querybuilder/TQBJoinDef.h"

#include "querybuilder/QBStringUtils.h"
#include "querybuilder/TQBSelectParser.h"

#include <stdexcept>

namespace orv::qb {

// Inner and full outer read the same from both sides, so only the two one-sided outer types swap;
// qjtLeftOuter becomes qjtRightOuter.
TQBJoinType MirroredJoinType(TQBJoinType type) {
    switch (type) {
    case qjtLeftOuter:
        return qjtRightOuter;
    case qjtRightOuter:
        return qjtLeftOuter;
    default:
        return type;
    }
}

// Symmetric operators come back unchanged and ordering ones flip, since a <= b is b >= a. Any
// other text yields nullopt, and callers then fall back to the original operator.
std::optional<std::string> MirroredRelate(std::string_view relate) {
    if (relate == "=" || relate == "<>" || relate == "!=")
        return std::string(relate);
    if (relate == "<")
        return ">";
    if (relate == ">")
        return "<";
    if (relate == "<=")
        return ">=";
    if (relate == ">=")
        return "<=";
    return std::nullopt;
}

namespace {

// The model's notifier when joins is the model's join list and changes are recorded, else
// nullptr.
TQBModelNotifier* ModelNotifierOf(const TQBJoinDefs* joins) {
    TQBSelectParser* parser = joins ? joins->Parser() : nullptr;
    // The address check rejects a separate join list that is linked to the same parser, so only
    // the model's own list reports changes.
    if (!parser || joins != &parser->Joins() || !parser->Changes().Recording())
        return nullptr;
    return &parser->Changes();
}

} // namespace

// The snapshot leaves out PreferredTable and the table links, so changes to those never appear in
// a change record.
TQBJoinValues TQBJoinDef::Values() const {
    return {.LeftTable = LeftTable,
            .LeftField = LeftField,
            .RightTable = RightTable,
            .RightField = RightField,
            .Relate = Relate,
            .JoinType = JoinType};
}

void TQBJoinDef::ChangedFrom(const TQBJoinValues& before) {
    // The cast yields nullptr for a join in no collection or in a collection of another kind; then
    // no record is made and only CollectionChanged runs.
    auto* joins = dynamic_cast<TQBJoinDefs*>(Collection());
    // The record is reported before CollectionChanged, so it is already pending when the
    // collection is signalled.
    if (TQBModelNotifier* model = ModelNotifierOf(joins))
        model->Report(
            {.Kind = qckJoinChanged, .Join = this, .JoinBefore = before, .JoinAfter = Values()});
    CollectionChanged();
}

TQBTableDef* TQBJoinDef::FindTable(const std::string& tableRef) const {
    const TQBSelectParser* parser = Parser();
    // Returns nullptr with no parser, for an empty reference, or while the join is in no
    // collection, so a detached join stays unbound.
    if (!parser || tableRef.empty() || !Collection())
        return nullptr;
    return parser->Tables().FindByAlias(tableRef);
}

void TQBJoinDef::SetRelate(std::string relate) {
    // Each setter returns early on an equal value, so a no-op assignment neither reports nor
    // signals the collection.
    if (relate == Relate)
        return;
    const TQBJoinValues before = Values();
    Relate = std::move(relate);
    ChangedFrom(before);
}

void TQBJoinDef::SetJoinType(TQBJoinType type) {
    if (type == JoinType)
        return;
    const TQBJoinValues before = Values();
    JoinType = type;
    ChangedFrom(before);
}

void TQBJoinDef::SetLeftField(std::string field) {
    if (field == LeftField)
        return;
    const TQBJoinValues before = Values();
    LeftField = std::move(field);
    ChangedFrom(before);
}

void TQBJoinDef::SetRightField(std::string field) {
    if (field == RightField)
        return;
    const TQBJoinValues before = Values();
    RightField = std::move(field);
    ChangedFrom(before);
}

void TQBJoinDef::SetLeftTable(std::string tableRef) {
    if (tableRef == LeftTable)
        return;
    const TQBJoinValues before = Values();
    LeftTable = std::move(tableRef);
    // The link follows the new reference; if no table has that alias, it becomes nullptr rather
    // than keeping the old table.
    LeftTableDef = FindTable(LeftTable);
    ChangedFrom(before);
}

void TQBJoinDef::SetRightTable(std::string tableRef) {
    if (tableRef == RightTable)
        return;
    const TQBJoinValues before = Values();
    RightTable = std::move(tableRef);
    RightTableDef = FindTable(RightTable);
    ChangedFrom(before);
}

void TQBJoinDef::SetPreferredTable(std::string tableRef) {
    if (tableRef == PreferredTable)
        return;
    PreferredTable = std::move(tableRef);
    // No ChangedFrom here, because PreferredTable is not part of TQBJoinValues and so no
    // qckJoinChanged record is made.
    PreferredTableDef = FindTable(PreferredTable);
    // The preferred table only steers how the FROM chain is written.
    CollectionChanged();
}

void TQBJoinDef::SetValues(const TQBJoinValues& values) {
    const TQBJoinValues before = Values();
    if (values == before)
        return;
    // Which references moved is worked out before the overwrite, so only those sides are looked up
    // again; an unchanged side keeps its current link.
    const bool leftMoved = values.LeftTable != LeftTable;
    const bool rightMoved = values.RightTable != RightTable;
    LeftTable = values.LeftTable;
    LeftField = values.LeftField;
    RightTable = values.RightTable;
    RightField = values.RightField;
    Relate = values.Relate;
    JoinType = values.JoinType;
    if (leftMoved)
        LeftTableDef = FindTable(LeftTable);
    if (rightMoved)
        RightTableDef = FindTable(RightTable);
    ChangedFrom(before);
}

bool TQBJoinDef::Connects(std::string_view tableA, std::string_view tableB) const {
    // SameName is tried in both orders, so Connects("A","B") and Connects("B","A") agree.
    return (SameName(LeftTable, tableA) && SameName(RightTable, tableB)) ||
           (SameName(LeftTable, tableB) && SameName(RightTable, tableA));
}

TQBJoinType TQBJoinDef::JoinTypeFrom(std::string_view tableRef) const {
    // Example: with Orders left, Customers right and qjtLeftOuter, JoinTypeFrom("Customers") gives
    // qjtRightOuter. If a name matches both sides, or neither, JoinType comes back unmirrored.
    if (!SameName(LeftTable, tableRef) && SameName(RightTable, tableRef))
        return MirroredJoinType(JoinType);
    return JoinType;
}

std::string TQBJoinDef::SideSQL(const TQBTableDef* table, const std::string& tableText,
                                const std::string& field) const {
    std::string reference;
    // A bound table's Reference wins over the stored text. A blank or whitespace-only text gives
    // the bare quoted field; text "o" and field "Id" give QuoteItemName("o") + "." +
    // QuoteItemName("Id").
    if (table)
        reference = QuoteItemName(table->Reference());
    else if (!Trim(tableText).empty())
        reference = QuoteItemName(tableText);
    if (reference.empty())
        return QuoteItemName(field);
    return reference + "." + QuoteItemName(field);
}

namespace {

// Whether tableRef is the right table and not the left one of join: read from the other side.
bool ReadFromRight(const TQBJoinDef& join, std::string_view tableRef) {
    return !join.SameName(join.LeftTable, tableRef) && join.SameName(join.RightTable, tableRef);
}

} // namespace

void TQBJoinDef::SetJoinTypeFrom(std::string_view tableRef, TQBJoinType type) {
    // Example: for Orders→Customers, SetJoinTypeFrom("Customers", qjtLeftOuter) stores
    // qjtRightOuter, meaning all rows of Customers.
    SetJoinType(ReadFromRight(*this, tableRef) ? MirroredJoinType(type) : type);
}

std::string TQBJoinDef::RelateFrom(std::string_view tableRef) const {
    if (!ReadFromRight(*this, tableRef))
        return Relate;
    // An operator with no mirror is returned as stored, even from the right side.
    return MirroredRelate(Relate).value_or(Relate);
}

void TQBJoinDef::SetRelateFrom(std::string_view tableRef, const std::string& relate) {
    if (!ReadFromRight(*this, tableRef)) {
        SetRelate(relate);
        return;
    }
    // The value is stored in left-to-right terms: ">" set from the right table is stored as "<".
    SetRelate(MirroredRelate(relate).value_or(relate));
}

std::string TQBJoinDef::GetSQL() const {
    // No spaces are put around Relate; the sides and the operator are joined as they stand.
    return "(" + SideSQL(LeftTableDef, LeftTable, LeftField) + Relate +
           SideSQL(RightTableDef, RightTable, RightField) + ")";
}

void TQBJoinDef::Assign(const TQBJoinDef& source) {
    if (&source == this)
        return;
    // The table links and PreferredTable are not touched. There is no equality check, so a record
    // is reported even when the values did not change.
    AssignParserLink(source);
    const TQBJoinValues before = Values();
    Relate = source.Relate;
    JoinType = source.JoinType;
    LeftTable = source.LeftTable;
    RightTable = source.RightTable;
    LeftField = source.LeftField;
    RightField = source.RightField;
    ChangedFrom(before);
}

TQBJoinDef* TQBJoinDefs::Find(std::string_view leftTable, std::string_view leftField,
                              std::string_view rightTable, std::string_view rightField) const {
    // Matches only this exact direction, and the first match in list order wins; FindEither also
    // tries the reverse.
    for (const auto& join : FItems)
        if (SameName(join->LeftTable, leftTable) && SameName(join->LeftField, leftField) &&
            SameName(join->RightTable, rightTable) && SameName(join->RightField, rightField))
            return join.get();
    return nullptr;
}

TQBJoinDef& TQBJoinDefs::AddJoin(const TQBJoinValues& values) {
    // The guard brackets the insertion so that observers hear of it once.
    TQBUpdateGuard guard(*this);
    auto join = std::make_unique<TQBJoinDef>();
    join->SetParser(Parser());
    join->LeftTable = values.LeftTable;
    join->LeftField = values.LeftField;
    join->RightTable = values.RightTable;
    join->RightField = values.RightField;
    join->Relate = values.Relate;
    join->JoinType = values.JoinType;
    // The preferred table defaults to the right table of the new link.
    join->PreferredTable = values.RightTable;
    // Bound before it joins the list, so a join that cannot be bound is never added.
    BindJoin(*join);
    // Passing Count() as the position appends the join at the end.
    return InsertItem(Count(), std::move(join));
}

void TQBJoinDefs::BindJoin(TQBJoinDef& join) {
    // Falls back to the join's own parser, so a join not yet in a list can still be bound.
    TQBSelectParser* parser = Parser();
    if (!parser)
        parser = join.Parser();
    if (!parser)
        return;
    const TQBTableDefs& tables = parser->Tables();
    auto find = [&tables](const std::string& name, TQBJoinSide side) -> TQBTableDef* {
        // An empty name means an unset side: it gives nullptr and does not raise.
        if (name.empty())
            return nullptr;
        if (TQBTableDef* table = tables.FindByAlias(name))
            return table;
        throw EQBJoinBindError(side, name,
                               "Cannot join table " + name + ": the query has no table " +
                                   "with this alias");
    };
    // All three lookups finish before any link is written, so a throw leaves the join's links as
    // they were.
    TQBTableDef* left = find(join.LeftTable, qjsLeft);
    TQBTableDef* right = find(join.RightTable, qjsRight);
    TQBTableDef* preferred = find(join.PreferredTable, qjsPreferred);
    // Two unset sides give nullptr == nullptr; the left && check keeps that case from counting as
    // a self-join.
    if (left && left == right)
        throw EQBJoinBindError(qjsRight, join.RightTable,
                               "Cannot join table " + join.RightTable + " to itself");
    join.LeftTableDef = left;
    join.RightTableDef = right;
    join.PreferredTableDef = preferred;
}

TQBJoinMatch TQBJoinDefs::FindEither(std::string_view tableA, std::string_view fieldA,
                                     std::string_view tableB, std::string_view fieldB) const {
    // The direct order is tried first; Reversed is true only when the match has tableB on the
    // left.
    if (TQBJoinDef* join = Find(tableA, fieldA, tableB, fieldB))
        return {join, false};
    if (TQBJoinDef* join = Find(tableB, fieldB, tableA, fieldA))
        return {join, true};
    return {};
}

std::vector<TQBJoinDef*> TQBJoinDefs::Between(std::string_view tableA,
                                              std::string_view tableB) const {
    std::vector<TQBJoinDef*> joins;
    for (const auto& join : FItems)
        if (join->Connects(tableA, tableB))
            joins.push_back(join.get());
    return joins;
}

void TQBJoinDefs::SetJoinTypeBetween(std::string_view tableA, std::string_view tableB,
                                     TQBJoinType type) {
    TQBUpdateGuard guard(*this);
    // Each join is mirrored for tableA's side, and the guard makes the batch one notification.
    for (TQBJoinDef* join : Between(tableA, tableB))
        join->SetJoinTypeFrom(tableA, type);
}

void TQBJoinDefs::ItemChanged(TQBCollectionItem& item) {
    auto& join = static_cast<TQBJoinDef&>(item);
    // With no earlier snapshot, before equals after here. If a record for this join is already
    // pending, Merge keeps that record's before values.
    join.ChangedFrom(join.Values());
}

void TQBJoinDefs::Inserted(TQBJoinDef& join) {
    if (TQBModelNotifier* model = ModelNotifierOf(this))
        model->Report({.Kind = qckJoinAdded, .Join = &join, .JoinAfter = join.Values()});
}

void TQBJoinDefs::ReportRemoved(TQBJoinDef& join) {
    if (TQBModelNotifier* model = ModelNotifierOf(this)) {
        // Pending records lose their pointer to the join before the removal is reported, and the
        // removal record itself carries only JoinBefore.
        model->Forget(&join);
        model->Report({.Kind = qckJoinRemoved, .JoinBefore = join.Values()});
    }
}

void TQBJoinDefs::Deleting(TQBJoinDef& join) {
    // Deleting, Extracted and Dropping all report the removal in the same way.
    ReportRemoved(join);
}

void TQBJoinDefs::Extracted(TQBJoinDef& join) {
    ReportRemoved(join);
}

void TQBJoinDefs::Dropping(TQBJoinDef& join) {
    ReportRemoved(join);
}

void TQBJoinDefs::BindTables() {
    TQBSelectParser* parser = Parser();
    if (!parser)
        return;
    const TQBTableDefs& tables = parser->Tables();
    auto bind = [&tables](const std::string& name, TQBTableDef*& link, const char* message) {
        // The link is reset first, so an emptied name clears it. On a throw, earlier joins stay
        // bound, later joins are untouched, and the failing link is left nullptr.
        link = nullptr;
        if (name.empty())
            return;
        link = tables.FindByAlias(name);
        if (!link)
            throw std::runtime_error(message);
    };
    for (const auto& join : FItems) {
        bind(join->LeftTable, join->LeftTableDef, "DEBUG: Can't bind to left table");
        bind(join->RightTable, join->RightTableDef, "DEBUG: Can't bind to right table");
        bind(join->PreferredTable, join->PreferredTableDef, "DEBUG: Can't bind to preferred table");
    }
}

void TQBJoinDefs::RebindQuietly() {
    TQBSelectParser* parser = Parser();
    if (!parser)
        return;
    const TQBTableDefs& tables = parser->Tables();
    for (const auto& join : FItems) {
        // Unlike BindTables, a name that is not found just leaves nullptr.
        join->LeftTableDef =
            join->LeftTable.empty() ? nullptr : tables.FindByAlias(join->LeftTable);
        join->RightTableDef =
            join->RightTable.empty() ? nullptr : tables.FindByAlias(join->RightTable);
        join->PreferredTableDef =
            join->PreferredTable.empty() ? nullptr : tables.FindByAlias(join->PreferredTable);
    }
}

// Only pointers are compared; the reference strings stay, so a later bind can reattach a returning
// alias.
void TQBJoinDefs::Unbind(const TQBTableDef* table) {
    for (const auto& join : FItems) {
        if (join->LeftTableDef == table)
            join->LeftTableDef = nullptr;
        if (join->RightTableDef == table)
            join->RightTableDef = nullptr;
        if (join->PreferredTableDef == table)
            join->PreferredTableDef = nullptr;
    }
}

void TQBJoinDefs::Assign(const TQBJoinDefs& source) {
    if (&source == this)
        return;
    TQBUpdateGuard guard(*this);
    // The old joins are deleted and each source join is copied under one guard. Assign copies no
    // PreferredTable and no links, so the copies keep what Add gave them.
    DeleteAll();
    for (const auto& join : source)
        Add().Assign(*join);
}

} // namespace orv::qb
