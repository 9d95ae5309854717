/*
 * Describes the tables of a select query and the collection that holds them, and writes the select
 * list and the FROM part. A TQBTableDef keeps a name, an alias, a kind and an owned field
 * collection, and its setters report through the parser's change recorder before notifying their
 * collection. TQBTableDefs finds tables by alias, reference or name, orders fields across all
 * tables by their Order value, and gives clashing output names unique aliases. When a table is
 * deleted, it also removes the joins, fields, sort entries and WHERE/HAVING criteria that still
 * name that table. Model reports are sent only when the collection is the parser's own table list
 * and its notifier is recording.
 */
#include "querybuilder/TQBTableDef.h"

#include "querybuilder/QBQualifiers.h"
#include "querybuilder/QBStringUtils.h"
#include "querybuilder/TQBAliasRename.h"
#include "querybuilder/TQBJoinChain.h"
#include "querybuilder/TQBSelectParser.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

namespace orv::qb {

namespace {

// Turns a value into bare text: nothing for an empty value, NULL, TRUE/FALSE, decimal integers,
// the shortest round-trip form of a double, strings unchanged, and date-times with milliseconds.
// No quotes are added; the callers add them.
std::string PlainValueText(const TQBValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::nullptr_t) const { return "NULL"; }
        std::string operator()(bool v) const { return v ? "TRUE" : "FALSE"; }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(double v) const {
            char buffer[32];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
            return std::string(buffer, result.ptr);
        }
        std::string operator()(const std::string& v) const { return v; }
        std::string operator()(const TQBDateTime& v) const {
            char buffer[40];
            std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", v.Year,
                          v.Month, v.Day, v.Hour, v.Minute, v.Second, v.Millisecond);
            return buffer;
        }
    };
    return std::visit(Visitor{}, value);
}

// Date and time literals are written in ISO form, which the server reads whatever the
// user's locale; the date part alone for dates, the time part alone for times.
std::string DateTimeText(const TQBDateTime& value, std::uint8_t dataType) {
    char buffer[40];
    // Unlike PlainValueText, these forms leave out milliseconds.
    if (dataType == qdtDate)
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", value.Year, value.Month, value.Day);
    else if (dataType == qdtTime)
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", value.Hour, value.Minute,
                      value.Second);
    else
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", value.Year,
                      value.Month, value.Day, value.Hour, value.Minute, value.Second);
    return buffer;
}

// Lists the type codes whose PlainValueText output goes into the SQL unquoted; every code from 36
// up also counts.
bool IsPlainDataType(std::uint8_t type) {
    switch (type) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
    case 14:
    case 19:
    case 20:
    case 21:
    case 22:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 32:
    case 33:
    case 34:
        return true;
    default:
        return type >= 36;
    }
}

} // namespace

// The table owns its field collection, which is built with a back-pointer to this table.
TQBTableDef::TQBTableDef() : FFields(std::make_unique<TQBFieldDefs>(this)) {}

void TQBTableDef::SetTableName(std::string name) {
    if (name == FTableName)
        return;
    // The old reference is taken before anything changes so that the report can carry both
    // references. The alias follows the name when it was empty or equal to it: a table "Orders"
    // aliased "Orders" renamed to "Sales" also gets the alias "Sales".
    const std::string oldRef = Reference();
    if (FAlias == FTableName || FAlias.empty())
        FAlias = name;
    FTableName = std::move(name);
    auto* tables = dynamic_cast<TQBTableDefs*>(Collection());
    if (TQBModelNotifier* model = tables ? tables->Recorder() : nullptr)
        model->Report({.Kind = qckTableChanged,
                       .Table = this,
                       .TableRef = Reference(),
                       .OldTableRef = oldRef,
                       .TableName = FTableName});
    CollectionChanged();
}

// Sets both values at once without alias following or model reports; only Changed() is called.
void TQBTableDef::SetNames(std::string name, std::string alias) {
    if (name == FTableName && alias == FAlias)
        return;
    FTableName = std::move(name);
    FAlias = std::move(alias);
    Changed();
}

void TQBTableDef::SetTableKind(TQBTableKind kind) {
    if (kind == FTableKind)
        return;
    FTableKind = kind;
    Changed();
}

void TQBTableDef::SetAlias(std::string alias) {
    // A table without an alias of its own is referenced by its name, which joins and the
    // generator look up as its alias.
    if (alias.empty())
        alias = FTableName;
    if (alias == FAlias)
        return;
    auto* tables = dynamic_cast<TQBTableDefs*>(Collection());
    TQBSelectParser* parser = Parser();
    const std::string oldRef = Reference();
    const std::string newRef = alias;
    TQBModelNotifier* model = tables ? tables->ModelNotifier() : nullptr;
    // The optional guard lives until the function returns, so the reference renames and the report
    // below form one update.
    std::optional<TQBUpdateGuard> guard;
    if (model)
        guard.emplace(*model);
    // A blank old or new reference skips the rename. While RenameTableReferences runs, FAlias
    // still holds the old value.
    if (tables && parser && !Trim(oldRef).empty() && !Trim(newRef).empty())
        RenameTableReferences(*parser, *this, oldRef, newRef);
    FAlias = std::move(alias);
    if (model && model->Recording())
        model->Report({.Kind = qckAliasRenamed,
                       .Table = this,
                       .TableRef = Reference(),
                       .OldTableRef = oldRef,
                       .TableName = FTableName});
    CollectionChanged();
}

bool TQBTableDef::IsPseudoTable() const {
    // A table with neither a name nor an alias, after trimming, counts as a pseudo table.
    return Trim(FTableName).empty() && Trim(FAlias).empty();
}

void TQBTableDef::SetParser(TQBSelectParser* parser) {
    TQBCollectionItem::SetParser(parser);
    // Keeps the fields bound to the same parser as their table.
    FFields->SetParser(parser);
}

// Writes one item per argument field. A field with no value becomes the parameter ":" + text; for
// example, an argument "Id" with no value and an integer 5 of a plain type give "(:Id, 5)". Null
// becomes NULL. Booleans use the scanner's words, dates and times become quoted ISO text, plain
// types are unquoted, and anything else is single-quoted.
std::string TQBTableDef::ProcedureArgumentsSQL() const {
    const TQBSelectParser* parser = Parser();
    std::string list;
    bool any = false;
    for (int i = 0; i < FFields->Count(); ++i) {
        const TQBFieldDef& field = (*FFields)[i];
        if (!field.IsProcedureArgument())
            continue;
        if (any)
            list += ", ";
        any = true;
        const TQBValue& value = field.Value();
        if (std::holds_alternative<std::monostate>(value)) {
            list += ":" + field.Text();
        } else if (std::holds_alternative<std::nullptr_t>(value)) {
            list += "NULL";
        } else if (field.DataType() == qdtBoolean) {
            // A boolean field that does not hold a bool is written as false.
            const bool isTrue = std::holds_alternative<bool>(value) && std::get<bool>(value);
            std::string text = parser ? parser->Scanner().BooleanText(isTrue) : std::string();
            // Without boolean words of its own the flavour writes the SQL literals.
            list += text.empty() ? (isTrue ? "TRUE" : "FALSE") : text;
        } else if (field.DataType() == qdtDate || field.DataType() == qdtTime ||
                   field.DataType() == qdtDateTime) {
            // A date or time field that holds something other than TQBDateTime falls back to the
            // plain text.
            const std::string text =
                std::holds_alternative<TQBDateTime>(value)
                    ? DateTimeText(std::get<TQBDateTime>(value), field.DataType())
                    : PlainValueText(value);
            list += QuoteWith(text, '\'', '\'');
        } else if (IsPlainDataType(field.DataType())) {
            list += PlainValueText(value);
        } else {
            list += QuoteWith(PlainValueText(value), '\'', '\'');
        }
    }
    if (!any)
        return (parser && !parser->WritesEmptyProcedureArguments()) ? std::string() : "()";
    return "(" + list + ")";
}

std::string TQBTableDef::GetSQL() const {
    std::string sql = QuoteItemName(FTableName);
    if (FTableKind == qtbProcedure)
        sql += ProcedureArgumentsSQL();
    // The alias is written only when it differs from the name. Name "Orders" with alias "o" gives
    // the quoted "Orders", the parser's alias separator formatted as a keyword, and then "o".
    if (!FAlias.empty() && FAlias != FTableName) {
        const TQBSelectParser* parser = Parser();
        const bool quoteAliases = parser && parser->Scanner().QuoteAliases();
        sql += FormatKeyword(parser ? parser->AliasSeparator() : " ");
        sql += quoteAliases ? QuoteItemName(FAlias) : FAlias;
    }
    return sql;
}

void TQBTableDef::Assign(const TQBTableDef& source) {
    if (&source == this)
        return;
    AssignParserLink(source);
    FTableName = source.FTableName;
    FAlias = source.FAlias;
    FTableKind = source.FTableKind;
    // Fresh fields are filled by Assign, but unlike TQBTableDefs::Assign, FOrder is not set
    // explicitly afterwards.
    FFields->Clear();
    for (int i = 0; i < source.FFields->Count(); ++i)
        FFields->Add().Assign(source.Fields()[i]);
    Changed();
}

TQBTableDef* TQBTableDefs::FindByAlias(std::string_view alias) const {
    // The first table whose alias matches under the parser's name rule wins.
    for (const auto& table : FItems)
        if (SameName(table->Alias(), alias))
            return table.get();
    return nullptr;
}

TQBTableDef* TQBTableDefs::FindByReference(std::string_view reference) const {
    for (const auto& table : FItems)
        if (SameName(table->Reference(), reference))
            return table.get();
    return nullptr;
}

TQBTableDef* TQBTableDefs::FindByTableName(std::string_view name) const {
    for (const auto& table : FItems)
        if (SameName(table->TableName(), name))
            return table.get();
    return nullptr;
}

int TQBTableDefs::TotalFieldCount() const {
    int total = 0;
    for (const auto& table : FItems)
        total += table->Fields().Count();
    return total;
}

TQBFieldDef* TQBTableDefs::FieldByOrder(int order) const {
    for (const auto& table : FItems)
        for (int i = 0; i < table->Fields().Count(); ++i)
            if (table->Fields()[i].Order() == order)
                return &table->Fields()[i];
    return nullptr;
}

std::vector<TQBFieldDef*> TQBTableDefs::FieldsInOrder() const {
    std::vector<TQBFieldDef*> fields;
    fields.reserve(TotalFieldCount());
    for (const auto& table : FItems)
        for (int i = 0; i < table->Fields().Count(); ++i)
            fields.push_back(&table->Fields()[i]);
    // The stable sort keeps table order, then field order, among fields that share the same Order
    // value.
    std::stable_sort(fields.begin(), fields.end(), [](const TQBFieldDef* a, const TQBFieldDef* b) {
        return a->Order() < b->Order();
    });
    return fields;
}

// Only aliases starting with base are checked. With "FIELD_" and "FIELD_1" taken, base "FIELD_"
// gives "FIELD_2". When forced, the bare base is skipped even if free, so the first result is
// "FIELD_1"; the flag is cleared after one step.
std::string TQBTableDefs::MakeUniqueName(std::string_view base, bool forced) const {
    // Only aliases that start with base can collide; collect them once.
    std::vector<const std::string*> candidates;
    for (const auto& table : FItems)
        for (int i = 0; i < table->Fields().Count(); ++i) {
            const std::string& alias = table->Fields()[i].Alias();
            if (alias.size() >= base.size() && SameName(alias.substr(0, base.size()), base))
                candidates.push_back(&alias);
        }
    auto taken = [&](const std::string& name) {
        for (const std::string* alias : candidates)
            if (SameName(*alias, name))
                return true;
        return false;
    };
    std::string name(base);
    int counter = 0;
    while (forced || taken(name)) {
        ++counter;
        name = std::string(base) + std::to_string(counter);
        forced = false;
    }
    return name;
}

void TQBTableDefs::RepairAliasCollisions() {
    for (const auto& table : FItems) {
        TQBFieldDefs& fields = table->Fields();
        for (int i = 0; i < fields.Count(); ++i) {
            TQBFieldDef& field = fields[i];
            // Only a field whose output name is its text can clash with another's alias.
            if (!field.FAlias.empty() && field.FAlias != field.Text())
                continue;
            // A clash is looked for only among fields of the same table, although the new name is
            // checked against every table's aliases.
            bool clash = false;
            for (int j = 0; j < fields.Count() && !clash; ++j)
                clash =
                    j != i && !fields[j].FAlias.empty() && SameName(fields[j].FAlias, field.Text());
            if (!clash)
                continue;
            // A field "Name" without an alias, next to one aliased "Name", becomes "Name1" if that
            // is free. Other field kinds get "FIELD_" plus a counter. FAlias is set directly, and
            // the change is reported by hand.
            field.FAlias = field.Kind() == qekField ? MakeUniqueName(field.Text(), true)
                                                    : MakeUniqueName("FIELD_", true);
            fields.ReportField(field, qckFieldChanged);
        }
    }
}

void TQBTableDefs::Updated() {
    // Alias repair runs whenever the collection's Updated hook is called.
    RepairAliasCollisions();
}

TQBModelNotifier* TQBTableDefs::ModelNotifier() const {
    TQBSelectParser* parser = Parser();
    // Only the parser's own table list reports to parser->Changes(); any other copy returns null.
    return parser && this == &parser->Tables() ? &parser->Changes() : nullptr;
}

TQBModelNotifier* TQBTableDefs::Recorder() const {
    TQBModelNotifier* model = ModelNotifier();
    return model && model->Recording() ? model : nullptr;
}

void TQBTableDefs::ItemChanged(TQBCollectionItem& item) {
    auto& table = static_cast<TQBTableDef&>(item);
    if (TQBModelNotifier* model = Recorder())
        model->Report({.Kind = qckTableChanged,
                       .Table = &table,
                       .TableRef = table.Reference(),
                       .TableName = table.TableName()});
    Changed();
}

void TQBTableDefs::Inserted(TQBTableDef& table) {
    if (TQBModelNotifier* model = Recorder())
        model->Report({.Kind = qckTableAdded,
                       .Table = &table,
                       .TableRef = table.Reference(),
                       .TableName = table.TableName()});
}

void TQBTableDefs::ReportRemoved(TQBTableDef& table) {
    if (TQBModelNotifier* model = Recorder()) {
        // The recorder drops the table pointer first, so the removal report carries only the
        // reference and the name.
        model->Forget(&table);
        model->Report({.Kind = qckTableRemoved,
                       .TableRef = table.Reference(),
                       .TableName = table.TableName()});
    }
}

void TQBTableDefs::Dropping(TQBTableDef& table) {
    ReportRemoved(table);
}

void TQBTableDefs::SweepStaleJoins() {
    TQBSelectParser* parser = Parser();
    if (!parser)
        return;
    TQBJoinDefs& joins = parser->Joins();
    // Joins name tables by reference; another table of the same name does not keep a join
    // to a table that left (a self-join).
    auto known = [this](const std::string& name) { return FindByReference(name) != nullptr; };
    // Deletes from the end so that the indices still to be visited stay valid.
    for (int i = joins.Count() - 1; i >= 0; --i)
        if (!known(joins[i].LeftTable) || !known(joins[i].RightTable))
            joins.Delete(i);
}

void TQBTableDefs::Deleting(TQBTableDef& table) {
    TQBSelectParser* parser = Parser();
    // The table's fields are deleted from last to first. Then the table is reported and its joins
    // are unbound. A blank reference stops here.
    TQBUpdateGuard guard(*this);
    // The table's own fields leave the output list first, closing the gaps they leave.
    while (table.Fields().Count() > 0)
        table.Fields().Delete(table.Fields().Count() - 1);
    ReportRemoved(table);
    if (!parser)
        return;
    parser->Joins().Unbind(&table);

    const std::string reference = table.Reference();
    if (Trim(reference).empty())
        return;
    // Joins to the leaving table are stale once it is gone, so sweep without it.
    {
        TQBJoinDefs& joins = parser->Joins();
        auto knownElsewhere = [&](const std::string& name) {
            for (const auto& other : FItems)
                if (other.get() != &table && SameName(other->Reference(), name))
                    return true;
            return false;
        };
        // Runs the same sweep as SweepStaleJoins, except that the leaving table itself does not
        // count as known.
        for (int i = joins.Count() - 1; i >= 0; --i)
            if (!knownElsewhere(joins[i].LeftTable) || !knownElsewhere(joins[i].RightTable))
                joins.Delete(i);
    }
    // Another table that answers to the same reference keeps what names it.
    for (const auto& other : FItems)
        if (other.get() != &table && SameName(other->Reference(), reference))
            return;

    const TQBNameRules rules = NameRulesOf(*parser);
    auto mentions = [&](const std::string& sql) {
        return MentionsQualifier(sql, reference, rules);
    };
    // Any field of another table whose SQL mentions the reference as a qualifier is removed,
    // iterating backwards.
    for (const auto& other : FItems) {
        if (other.get() == &table)
            continue;
        TQBFieldDefs& fields = other->Fields();
        for (int i = fields.Count() - 1; i >= 0; --i)
            if (mentions(fields[i].GetSQL()))
                fields.Delete(i);
    }
    TQBOrderByItems& orderBy = parser->OrderBy();
    const char q = parser->Scanner().IdentQuoteChar();
    for (int i = orderBy.Count() - 1; i >= 0; --i) {
        // Sort entries hold names without quotes.
        const std::string qualifier = ExtractQualifier(orderBy[i], q, q);
        if (!qualifier.empty() && SameName(qualifier, reference))
            orderBy.Delete(i);
    }
    // WHERE and HAVING criteria are swept the same way.
    for (TQBCriterions* group : {&parser->Where(), &parser->Having()})
        for (int i = group->Count() - 1; i >= 0; --i)
            if (mentions((*group)[i].GetSQL()))
                group->Delete(i);
}

// Extraction reports the removal and unbinds joins, but keeps the fields, joins and criteria that
// name the table.
void TQBTableDefs::Extracted(TQBTableDef& table) {
    ReportRemoved(table);
    if (TQBSelectParser* parser = Parser())
        parser->Joins().Unbind(&table);
}

// Only the cached table pointers are cleared; the join entries themselves remain.
void TQBTableDefs::AllDeleted() {
    if (TQBSelectParser* parser = Parser())
        for (const auto& join : parser->Joins()) {
            join->LeftTableDef = nullptr;
            join->RightTableDef = nullptr;
            join->PreferredTableDef = nullptr;
        }
}

void TQBTableDefs::AbsorbTableFields(TQBTableDef& table,
                                     const std::vector<std::string>& columnNames) {
    // The first table with an empty name serves as the pseudo table. Nothing happens if there is
    // none, or if it is the target itself.
    TQBTableDef* pseudo = nullptr;
    for (const auto& candidate : FItems)
        if (candidate->TableName().empty()) {
            pseudo = candidate.get();
            break;
        }
    if (!pseudo || pseudo == &table)
        return;
    auto isColumn = [&](const std::string& name) {
        for (const std::string& column : columnNames)
            if (SameName(column, name))
                return true;
        return false;
    };
    TQBUpdateGuard guard(*this);
    TQBFieldDefs& source = pseudo->Fields();
    TQBFieldDefs& target = table.Fields();
    // The counter is not advanced after a move, because Delete shifts the next field into slot i.
    for (int i = 0; i < source.Count();) {
        TQBFieldDef& field = source[i];
        if ((field.Kind() != qekOther && field.Kind() != qekField) || !isColumn(field.Text())) {
            ++i;
            continue;
        }
        // The copy is inserted before the first target field with a larger Order, or at the end,
        // so the target stays sorted by output position.
        int position = target.Count();
        for (int j = 0; j < target.Count(); ++j)
            if (target[j].Order() > field.Order()) {
                position = j;
                break;
            }
        // A move between tables keeps the output position and the sort entry.
        target.FKeepOrders = true;
        TQBFieldDef& copy = target.Insert(position);
        target.FKeepOrders = false;
        copy.Assign(field);
        copy.FOrder = field.FOrder;
        source.FKeepOrders = true;
        source.Delete(i);
        source.FKeepOrders = false;
    }
}

// Fields are joined in output order, skipping procedure arguments and empty SQL. A non-empty list
// starts with "\r\n", for example "\r\n  a,\r\n  b\r\nFROM\r\nOrders\r\n". With no list but a FROM
// part, "*" is used. When both are empty, the result is empty.
std::string TQBTableDefs::GetSQL() const {
    std::string selectList;
    for (const TQBFieldDef* field : FieldsInOrder()) {
        if (field->IsProcedureArgument())
            continue;
        const std::string sql = field->GetSQL();
        if (sql.empty())
            continue;
        if (!selectList.empty())
            selectList += ",\r\n";
        selectList += "  " + sql;
    }
    const TQBSelectParser* parser = Parser();
    if (parser)
        parser->Joins().RebindQuietly();
    const std::string from = BuildFromText(*this, parser ? &parser->Joins() : nullptr);
    std::string result;
    if (!selectList.empty())
        result = "\r\n" + selectList;
    else if (!from.empty())
        result = "*";
    if (!from.empty()) {
        const std::string fromKeyword = parser ? parser->FormatKeyword("FROM") : "FROM";
        result += "\r\n" + fromKeyword + "\r\n" + from + "\r\n";
    }
    return result;
}

void TQBTableDefs::Assign(const TQBTableDefs& source) {
    if (&source == this)
        return;
    // Members are copied directly, bypassing the setters, so there is no alias following and no
    // rename reports. Each FOrder is copied explicitly, and the guard groups the resulting
    // notifications.
    TQBUpdateGuard guard(*this);
    DeleteAll();
    for (const auto& sourceTable : source) {
        TQBTableDef& table = Add();
        table.FTableName = sourceTable->FTableName;
        table.FAlias = sourceTable->FAlias;
        table.FTableKind = sourceTable->FTableKind;
        for (int i = 0; i < sourceTable->Fields().Count(); ++i) {
            TQBFieldDef& field = table.Fields().Add();
            field.Assign(sourceTable->Fields()[i]);
            field.FOrder = sourceTable->Fields()[i].FOrder;
        }
    }
}

} // namespace orv::qb
