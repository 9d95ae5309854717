#pragma once

#include "querybuilder/TQBCollection.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orv::qb {

class TQBTableDef;

// Join types, read from the left table to the right table of a join condition.
enum TQBJoinType : std::uint8_t {
    qjtInner = 0,
    qjtLeftOuter = 1,  // all rows of the left table
    qjtRightOuter = 2, // all rows of the right table
    qjtFullOuter = 3,  // all rows of both
};

// The join type read from the other table: all rows of the left table become all rows of
// the right one and the other way round.
TQBJoinType MirroredJoinType(TQBJoinType type);

// The same comparison with its sides exchanged ("<" for ">"); nothing for an operator that
// has no mirror (LIKE).
std::optional<std::string> MirroredRelate(std::string_view relate);

// The values of a join condition, as a canvas link or a change record carries them.
struct TQBJoinValues {
    std::string LeftTable{};
    std::string LeftField{};
    std::string RightTable{};
    std::string RightField{};
    std::string Relate = "=";
    TQBJoinType JoinType = qjtInner;
    bool operator==(const TQBJoinValues&) const = default;
};

enum TQBJoinSide : std::uint8_t { qjsLeft = 0, qjsRight = 1, qjsPreferred = 2 };

// A join condition that cannot be bound to the tables of the query. The message names the
// table reference that is missing.
class EQBJoinBindError : public std::runtime_error {
public:
    EQBJoinBindError(TQBJoinSide side, std::string tableRef, const std::string& message)
        : std::runtime_error(message), FSide(side), FTableRef(std::move(tableRef)) {}
    TQBJoinSide Side() const { return FSide; }
    const std::string& TableRef() const { return FTableRef; }

private:
    TQBJoinSide FSide;
    std::string FTableRef;
};

// One join condition: LeftTable.LeftField Relate RightTable.RightField. The table links are
// bound by TQBJoinDefs::BindTables or BindJoin and cleared when their table leaves the query.
// The members may be read directly; change them through the setters, which tell the model's
// observers (direct writes change the join silently).
class TQBJoinDef : public TQBCollectionItem {
public:
    std::string Relate = "=";
    TQBJoinType JoinType = qjtInner;
    std::string LeftTable;
    std::string RightTable;
    std::string LeftField;
    std::string RightField;
    TQBTableDef* LeftTableDef = nullptr;
    TQBTableDef* RightTableDef = nullptr;
    std::string PreferredTable;
    TQBTableDef* PreferredTableDef = nullptr;

    void SetRelate(std::string relate);
    void SetJoinType(TQBJoinType type);
    void SetLeftField(std::string field);
    void SetRightField(std::string field);
    // A new table reference is bound at once when the query has such a table, else unbound.
    void SetLeftTable(std::string tableRef);
    void SetRightTable(std::string tableRef);
    void SetPreferredTable(std::string tableRef);
    TQBJoinValues Values() const;
    // Sets tables, fields, operator and type in one change.
    void SetValues(const TQBJoinValues& values);
    // Whether this condition joins the two tables, in either direction.
    bool Connects(std::string_view tableA, std::string_view tableB) const;
    // The join type read from tableRef's side: JoinType when tableRef is the left table, the
    // mirrored type when it is the right one.
    TQBJoinType JoinTypeFrom(std::string_view tableRef) const;
    // Sets the join type read from tableRef's side (a link whose first table is tableRef).
    void SetJoinTypeFrom(std::string_view tableRef, TQBJoinType type);
    // The operator read from tableRef's side: Relate when tableRef is the left table, its
    // mirror when it is the right one (Relate itself when it has none).
    std::string RelateFrom(std::string_view tableRef) const;
    void SetRelateFrom(std::string_view tableRef, const std::string& relate);

    // "(left" Relate "right)", each side qualified by its table.
    std::string GetSQL() const;
    // Copies everything but PreferredTable and the table links.
    void Assign(const TQBJoinDef& source);

    // Tells the observers that the join changed from before: for model operations that
    // change several members at once.
    void ChangedFrom(const TQBJoinValues& before);

private:
    friend class TQBJoinDefs;
    TQBTableDef* FindTable(const std::string& tableRef) const;

    std::string SideSQL(const TQBTableDef* table, const std::string& tableText,
                        const std::string& field) const;
};

// A join condition found whichever way round its sides were given.
struct TQBJoinMatch {
    TQBJoinDef* Join = nullptr;
    // The condition's left side is the second table that was asked for.
    bool Reversed = false;
    explicit operator bool() const { return Join != nullptr; }
};

class TQBJoinDefs : public TQBCollection<TQBJoinDef> {
public:
    using TQBCollection<TQBJoinDef>::TQBCollection;

    // Adds a condition between two tables of the query (a link drawn on the canvas), with
    // PreferredTable the right table, and binds it alone. Raises EQBJoinBindError, adding
    // nothing, when either table reference names no table of the query or both name the same.
    TQBJoinDef& AddJoin(const TQBJoinValues& values);
    // Binds one join's tables by alias without touching the other joins. Raises
    // EQBJoinBindError and leaves the join's links as they were when a name is not found.
    void BindJoin(TQBJoinDef& join);
    // The condition between tableA.fieldA and tableB.fieldB, whichever side each is on.
    TQBJoinMatch FindEither(std::string_view tableA, std::string_view fieldA,
                            std::string_view tableB, std::string_view fieldB) const;
    // Every condition between the two tables, in either direction.
    std::vector<TQBJoinDef*> Between(std::string_view tableA, std::string_view tableB) const;
    // Gives every condition between the two tables the join type read from tableA towards
    // tableB: a condition written the other way round gets the mirrored type.
    void SetJoinTypeBetween(std::string_view tableA, std::string_view tableB, TQBJoinType type);

    TQBJoinDef* Find(std::string_view leftTable, std::string_view leftField,
                     std::string_view rightTable, std::string_view rightField) const;
    // Binds every join's tables by alias; a name that is set but not found raises.
    void BindTables();
    // Binds what can be found and clears the other links; never raises.
    void RebindQuietly();
    // Clears every link to table (it is leaving the query).
    void Unbind(const TQBTableDef* table);
    void Assign(const TQBJoinDefs& source);

protected:
    void ItemChanged(TQBCollectionItem& item) override;
    void Inserted(TQBJoinDef& join) override;
    void Deleting(TQBJoinDef& join) override;
    void Extracted(TQBJoinDef& join) override;
    void Dropping(TQBJoinDef& join) override;

private:
    // Reports that join left the model, if this is the model's list.
    void ReportRemoved(TQBJoinDef& join);
};

} // namespace orv::qb
