#pragma once

#include "querybuilder/TQBCollection.h"

#include <cstdint>
#include <string>

namespace orv::qb {

class TQBTableDef;

// Join types, read from the left table to the right table of a join condition.
enum TQBJoinType : std::uint8_t {
    qjtInner = 0,
    qjtLeftOuter = 1,  // all rows of the left table
    qjtRightOuter = 2, // all rows of the right table
    qjtFullOuter = 3,  // all rows of both
};

// One join condition: LeftTable.LeftField Relate RightTable.RightField. The table links are
// bound by TQBJoinDefs::BindTables and cleared when their table leaves the query.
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

    // "(left" Relate "right)", each side qualified by its table.
    std::string GetSQL() const;
    // Copies everything but PreferredTable and the table links.
    void Assign(const TQBJoinDef& source);

private:
    std::string SideSQL(const TQBTableDef* table, const std::string& tableText,
                        const std::string& field) const;
};

class TQBJoinDefs : public TQBCollection<TQBJoinDef> {
public:
    using TQBCollection<TQBJoinDef>::TQBCollection;

    TQBJoinDef* Find(std::string_view leftTable, std::string_view leftField,
                     std::string_view rightTable, std::string_view rightField) const;
    // Binds every join's tables by alias; a name that is set but not found raises.
    void BindTables();
    // Binds what can be found and clears the other links; never raises.
    void RebindQuietly();
    // Clears every link to table (it is leaving the query).
    void Unbind(const TQBTableDef* table);
    void Assign(const TQBJoinDefs& source);
};

} // namespace orv::qb
