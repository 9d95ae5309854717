#pragma once

#include "querybuilder/TQBFunctionDef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orv::qb {

enum TQBTableKind : std::uint8_t {
    qtbTable = 0,     // table or view
    qtbProcedure = 1, // stored procedure called with an argument list
};

// One FROM item. A table whose name and alias are both blank is the pseudo-table: it holds
// the output fields without a table qualifier and is never written to FROM.
class TQBTableDef : public TQBCollectionItem {
public:
    TQBTableDef();

    const std::string& Alias() const { return FAlias; }
    // Renames the table reference: everything the old alias qualifies follows the new one
    // (joins, output fields and expressions, conditions, GROUP BY and ORDER BY entries).
    // An empty alias means none: the table is then referenced by its name.
    void SetAlias(std::string alias);
    const std::string& TableName() const { return FTableName; }
    // An alias equal to the old name (or empty) follows the new name.
    void SetTableName(std::string name);
    // Sets name and alias as given, without renaming what names the table.
    void SetNames(std::string name, std::string alias);
    TQBTableKind TableKind() const { return FTableKind; }
    void SetTableKind(TQBTableKind kind);
    TQBFieldDefs& Fields() const { return *FFields; }

    // Alias, or the table name when the alias is empty.
    const std::string& Reference() const { return FAlias.empty() ? FTableName : FAlias; }
    bool IsPseudoTable() const;

    // The FROM item: name, procedure arguments, alias.
    std::string GetSQL() const;
    void Assign(const TQBTableDef& source);
    void SetParser(TQBSelectParser* parser) override;

private:
    friend class TQBTableDefs;
    std::string ProcedureArgumentsSQL() const;

    std::string FAlias;
    std::string FTableName;
    TQBTableKind FTableKind = qtbTable;
    std::unique_ptr<TQBFieldDefs> FFields;
};

// The FROM items of the query. Removing a table removes everything that refers to it:
// joins, fields and ORDER BY entries qualified by it, top-level conditions that mention it.
class TQBTableDefs : public TQBCollection<TQBTableDef> {
public:
    using TQBCollection<TQBTableDef>::TQBCollection;

    TQBTableDef* FindByAlias(std::string_view alias) const;
    TQBTableDef* FindByTableName(std::string_view name) const;
    // The table whose alias, or name when it has no alias, is reference.
    TQBTableDef* FindByReference(std::string_view reference) const;
    int TotalFieldCount() const;
    TQBFieldDef* FieldByOrder(int order) const;
    // All fields of all tables in output order.
    std::vector<TQBFieldDef*> FieldsInOrder() const;
    // base, or base followed by 1, 2, ... until no field alias equals it; forced skips base.
    std::string MakeUniqueName(std::string_view base, bool forced) const;
    // Gives a fresh alias to a field whose output name is the alias of another field of the
    // same table.
    void RepairAliasCollisions();
    // Removes every join whose table references name no table of the query.
    void SweepStaleJoins();
    // Moves the fields that the pseudo-table holds for table's columns into table.
    void AbsorbTableFields(TQBTableDef& table, const std::vector<std::string>& columnNames);

    // Select list and FROM clause.
    std::string GetSQL() const;
    void Assign(const TQBTableDefs& source);

protected:
    void Updated() override;
    void ItemChanged(TQBCollectionItem& item) override;
    void Inserted(TQBTableDef& table) override;
    void Deleting(TQBTableDef& table) override;
    void Extracted(TQBTableDef& table) override;
    void Dropping(TQBTableDef& table) override;
    void AllDeleted() override;

private:
    friend class TQBTableDef;
    // The model's notifier when this is the model's table list, else nullptr.
    TQBModelNotifier* ModelNotifier() const;
    // The model's notifier while it records changes, else nullptr.
    TQBModelNotifier* Recorder() const;
    void ReportRemoved(TQBTableDef& table);
};

} // namespace orv::qb
