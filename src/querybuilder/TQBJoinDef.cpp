#include "querybuilder/TQBJoinDef.h"

#include "querybuilder/QBStringUtils.h"
#include "querybuilder/TQBSelectParser.h"

#include <stdexcept>

namespace orv::qb {

std::string TQBJoinDef::SideSQL(const TQBTableDef* table, const std::string& tableText,
                                const std::string& field) const {
    std::string reference;
    if (table)
        reference = QuoteItemName(table->Reference());
    else if (!Trim(tableText).empty())
        reference = QuoteItemName(tableText);
    if (reference.empty())
        return QuoteItemName(field);
    return reference + "." + QuoteItemName(field);
}

std::string TQBJoinDef::GetSQL() const {
    return "(" + SideSQL(LeftTableDef, LeftTable, LeftField) + Relate +
           SideSQL(RightTableDef, RightTable, RightField) + ")";
}

void TQBJoinDef::Assign(const TQBJoinDef& source) {
    if (&source == this)
        return;
    AssignParserLink(source);
    Relate = source.Relate;
    JoinType = source.JoinType;
    LeftTable = source.LeftTable;
    RightTable = source.RightTable;
    LeftField = source.LeftField;
    RightField = source.RightField;
    Changed();
}

TQBJoinDef* TQBJoinDefs::Find(std::string_view leftTable, std::string_view leftField,
                              std::string_view rightTable, std::string_view rightField) const {
    for (const auto& join : FItems)
        if (SameName(join->LeftTable, leftTable) && SameName(join->LeftField, leftField) &&
            SameName(join->RightTable, rightTable) && SameName(join->RightField, rightField))
            return join.get();
    return nullptr;
}

void TQBJoinDefs::BindTables() {
    TQBSelectParser* parser = Parser();
    if (!parser)
        return;
    const TQBTableDefs& tables = parser->Tables();
    auto bind = [&tables](const std::string& name, TQBTableDef*& link, const char* message) {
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
        join->LeftTableDef =
            join->LeftTable.empty() ? nullptr : tables.FindByAlias(join->LeftTable);
        join->RightTableDef =
            join->RightTable.empty() ? nullptr : tables.FindByAlias(join->RightTable);
        join->PreferredTableDef =
            join->PreferredTable.empty() ? nullptr : tables.FindByAlias(join->PreferredTable);
    }
}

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
    DeleteAll();
    for (const auto& join : source)
        Add().Assign(*join);
}

} // namespace orv::qb
