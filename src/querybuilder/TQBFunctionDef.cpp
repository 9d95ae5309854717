/*
 * Expression nodes, and the output fields built on them. A TQBFunctionDef is a text with a kind
 * and an argument list created on demand. GetSQL writes it as a call, a field qualified by its
 * owning table's reference, a quoted string literal, a parameter or raw text. TQBFieldDef adds an
 * alias, a parameter type, a data type, a value and a display order numbered across all fields of
 * the owning table collection. TQBFieldDefs reports field additions, changes and removals to the
 * parser's model notifier, and keeps orders and ORDER BY entries in step. Changes in nested
 * argument lists climb up to the output field that holds them.
 */
#include "querybuilder/TQBFunctionDef.h"

#include "querybuilder/QBStringUtils.h"
#include "querybuilder/TQBSelectParser.h"
#include "querybuilder/TQBTableDef.h"

namespace orv::qb {

TQBFunctionDef::TQBFunctionDef() = default;

TQBFunctionDefs& TQBFunctionDef::Args() const {
    // The list is created on the first call, even from const code. ArgCount does not create it, so
    // reading a count never allocates.
    if (!FArgs)
        FArgs = const_cast<TQBFunctionDef*>(this)->CreateArgs();
    return *FArgs;
}

int TQBFunctionDef::ArgCount() const {
    return FArgs ? FArgs->Count() : 0;
}

TQBFunctionDef::~TQBFunctionDef() = default;

std::unique_ptr<TQBFunctionDefs> TQBFunctionDef::CreateArgs() {
    // The new list's owner item is this node, and that is how OwningTable and
    // ReportOwnerFieldChanged climb from arguments to their field.
    return std::make_unique<TQBFunctionDefs>(this);
}

void TQBFunctionDef::SetText(std::string text) {
    FText = std::move(text);
    Changed();
}

void TQBFunctionDef::SetKind(TQBExpressionKind kind) {
    FKind = kind;
    Changed();
}

void TQBFunctionDef::Clear() {
    FText.clear();
    FKind = qekOther;
    if (FArgs)
        FArgs->DeleteAll();
    Changed();
}

void TQBFunctionDef::Assign(const TQBFunctionDef& source) {
    if (&source == this)
        return;
    // The parser link is taken only when none is reachable. Arguments are copied only when the
    // source has some; otherwise ours are dropped without cascades.
    AssignParserLink(source);
    FText = source.FText;
    FKind = source.FKind;
    if (source.ArgCount() > 0)
        Args().Assign(*source.FArgs);
    else if (FArgs)
        FArgs->DeleteAll();
    Changed();
}

void TQBFunctionDef::SetParser(TQBSelectParser* parser) {
    TQBCollectionItem::SetParser(parser);
    if (FArgs)
        FArgs->SetParser(parser);
}

TQBTableDef* TQBFunctionDef::OwningTable() const {
    const TQBFunctionDef* node = this;
    // The walk climbs from each list to its owner item. A table ends it, so a field's argument
    // nested in calls is qualified by the field's table. A node that sits in no function list,
    // such as a criterion's left side, gets nullptr.
    while (auto* collection = dynamic_cast<TQBFunctionDefs*>(node->Collection())) {
        TQBCollectionItem* owner = collection->OwnerItem();
        if (auto* table = dynamic_cast<TQBTableDef*>(owner))
            return table;
        node = dynamic_cast<TQBFunctionDef*>(owner);
        if (!node)
            return nullptr;
    }
    return nullptr;
}

std::string TQBFunctionDef::GetSQL() const {
    // Any node with arguments is written as a call, whatever its kind.
    if (ArgCount() > 0)
        return FormatFunctionName(FText) + "(" + FArgs->GetSQL() + ")";
    switch (FKind) {
    case qekFunction:
        return FormatFunctionName(FText) + "()";
    case qekField: {
        const TQBTableDef* table = OwningTable();
        std::string reference = table ? table->Reference() : std::string();
        if (!reference.empty()) {
            const TQBSelectParser* parser = Parser();
            const bool quoteAliases = parser && parser->Scanner().QuoteAliases();
            // The reference is quoted when the scanner quotes aliases, or when it equals the table
            // name, meaning no alias is used. An alias o of table Orders is left as written when
            // aliases are not quoted.
            if (quoteAliases || reference == table->TableName())
                reference = QuoteItemName(reference);
        }
        // The star is never quoted, so t.* stays valid.
        const std::string field = FText == "*" ? FText : QuoteItemName(FText);
        return reference.empty() ? field : reference + "." + field;
    }
    case qekString: {
        // Text is the literal's content, so quotes inside it are always doubled here.
        const TQBSelectParser* parser = Parser();
        const char q = parser ? parser->Scanner().StringQuoteChar() : '\'';
        return QuoteWith(FText, q, q);
    }
    case qekParameter:
        return ":" + FText;
    default:
        return FText;
    }
}

TQBFunctionDef* TQBFunctionDefs::FindByText(std::string_view text) const {
    for (const auto& item : FItems)
        if (SameName(item->Text(), text))
            return item.get();
    return nullptr;
}

std::string TQBFunctionDefs::GetSQL() const {
    std::string result;
    for (const auto& item : FItems) {
        if (!result.empty())
            result += ", ";
        result += item->GetSQL();
    }
    return result;
}

void TQBFunctionDefs::Assign(const TQBFunctionDefs& source) {
    if (&source == this)
        return;
    TQBUpdateGuard guard(*this);
    DeleteAll();
    for (const auto& item : source.FItems)
        Add().Assign(*item);
}

void TQBFunctionDefs::ReportOwnerFieldChanged() {
    // Walk up through nested calls to the output field that holds them.
    TQBCollectionItem* owner = OwnerItem();
    // Each step goes to the owner of the node's collection, or to the node's own owner item when
    // it sits in no collection. The walk stops at any owner that is not a node, so argument lists
    // under a criterion report nothing.
    while (auto* node = dynamic_cast<TQBFunctionDef*>(owner)) {
        if (auto* fields = dynamic_cast<TQBFieldDefs*>(node->Collection())) {
            fields->ReportField(static_cast<TQBFieldDef&>(*node), qckFieldChanged);
            return;
        }
        owner = node->Collection() ? node->Collection()->OwnerItem() : node->OwnerItem();
    }
}

void TQBFunctionDefs::ItemChanged(TQBCollectionItem&) {
    ReportOwnerFieldChanged();
    Changed();
}

void TQBFunctionDefs::Inserted(TQBFunctionDef&) {
    ReportOwnerFieldChanged();
}

void TQBFunctionDefs::Deleting(TQBFunctionDef&) {
    ReportOwnerFieldChanged();
}

void TQBFunctionDefs::Dropping(TQBFunctionDef&) {
    ReportOwnerFieldChanged();
}

void TQBFieldDef::SetAlias(std::string alias) {
    FAlias = std::move(alias);
    Changed();
}

void TQBFieldDef::SetParamType(TQBParamType type) {
    FParamType = type;
    Changed();
}

void TQBFieldDef::SetDataType(std::uint8_t type) {
    FDataType = type;
    Changed();
}

void TQBFieldDef::SetValue(TQBValue value) {
    FValue = std::move(value);
    Changed();
}

void TQBFieldDef::SetOrder(int order) {
    auto* fields = dynamic_cast<TQBFieldDefs*>(Collection());
    TQBTableDefs* tables = fields ? fields->OwningTables() : nullptr;
    if (!tables) {
        FOrder = order;
        Changed();
        return;
    }
    // The order is clamped to 0 through total-1 across every table's fields, and the fields in
    // between shift to close the gap. Moving from 1 to 3 lowers the fields at 2 and 3 to 1 and 2.
    const int total = tables->TotalFieldCount();
    if (order < 0)
        order = 0;
    if (order > total - 1)
        order = total - 1;
    const int old = FOrder;
    // An unchanged order returns without a change notice. A field outside a table collection
    // stores any value unclamped.
    if (order == old)
        return;
    for (const auto& table : *tables) {
        for (int i = 0; i < table->Fields().Count(); ++i) {
            TQBFieldDef& other = table->Fields()[i];
            if (&other == this)
                continue;
            if (old < order && other.FOrder > old && other.FOrder <= order)
                --other.FOrder;
            else if (order < old && other.FOrder >= order && other.FOrder < old)
                ++other.FOrder;
        }
    }
    FOrder = order;
    Changed();
}

void TQBFieldDef::SetKind(TQBExpressionKind kind) {
    TQBFunctionDef::SetKind(kind);
    if (kind == qekOther || kind == qekField)
        return;
    // An alias is generated only when the alias is empty, the text is empty, or the alias equals
    // the text. It is assigned directly, without a further change notice.
    if (!FAlias.empty() && !FText.empty() && FAlias != FText)
        return;
    auto* fields = dynamic_cast<TQBFieldDefs*>(Collection());
    TQBTableDefs* tables = fields ? fields->OwningTables() : nullptr;
    FAlias = tables ? tables->MakeUniqueName("FIELD_", true) : "FIELD_1";
}

void TQBFieldDef::Clear() {
    TQBFunctionDef::Clear();
    FAlias.clear();
}

std::string TQBFieldDef::GetSQL() const {
    std::string sql = TQBFunctionDef::GetSQL();
    // No AS is written when the alias equals the text, so field Name with alias Name is written as
    // just Name.
    if (sql.empty() || FAlias.empty() || FAlias == FText)
        return sql;
    const TQBSelectParser* parser = Parser();
    const bool quoteAliases = parser && parser->Scanner().QuoteAliases();
    return sql + " " + FormatKeyword("AS") + " " + (quoteAliases ? QuoteItemName(FAlias) : FAlias);
}

void TQBFieldDef::Assign(const TQBFunctionDef& source) {
    TQBFunctionDef::Assign(source);
    // The extra members are copied only when the source is itself a field. Assigning from a plain
    // node keeps this field's alias and types.
    if (const auto* field = dynamic_cast<const TQBFieldDef*>(&source)) {
        FAlias = field->FAlias;
        FParamType = field->FParamType;
        FDataType = field->FDataType;
        FValue = field->FValue;
    }
}

std::unique_ptr<TQBFunctionDef> TQBFieldDefs::CreateItem() {
    return std::make_unique<TQBFieldDef>();
}

TQBTableDefs* TQBFieldDefs::OwningTables() const {
    const auto* table = dynamic_cast<const TQBTableDef*>(OwnerItem());
    return table ? dynamic_cast<TQBTableDefs*>(table->Collection()) : nullptr;
}

TQBModelNotifier* TQBFieldDefs::ModelNotifier() const {
    TQBTableDefs* tables = OwningTables();
    TQBSelectParser* parser = tables ? tables->Parser() : nullptr;
    // Only the parser's own table list records changes; fields in any other table collection
    // report nothing.
    return parser && tables == &parser->Tables() ? &parser->Changes() : nullptr;
}

void TQBFieldDefs::ReportField(TQBFieldDef& field, std::uint8_t kind) {
    TQBModelNotifier* model = ModelNotifier();
    // Nothing is reported unless the model is recording.
    if (!model || !model->Recording())
        return;
    auto* table = static_cast<TQBTableDef*>(OwnerItem());
    const auto changeKind = static_cast<TQBChangeKind>(kind);
    const bool removed = changeKind == qckFieldRemoved;
    // A removed field is forgotten first and reported with a null Field, carried only by its
    // reference, name, text and alias.
    if (removed)
        model->Forget(&field);
    model->Report({.Kind = changeKind,
                   .Table = table,
                   .Field = removed ? nullptr : &field,
                   .TableRef = table->Reference(),
                   .TableName = table->TableName(),
                   .FieldText = field.Text(),
                   .FieldAlias = field.Alias()});
}

void TQBFieldDefs::ItemChanged(TQBCollectionItem& item) {
    ReportField(static_cast<TQBFieldDef&>(item), qckFieldChanged);
    Changed();
}

void TQBFieldDefs::Extracted(TQBFunctionDef& item) {
    ReportField(static_cast<TQBFieldDef&>(item), qckFieldRemoved);
}

void TQBFieldDefs::Dropping(TQBFunctionDef& item) {
    ReportField(static_cast<TQBFieldDef&>(item), qckFieldRemoved);
}

void TQBFieldDefs::Inserted(TQBFunctionDef& item) {
    ReportField(static_cast<TQBFieldDef&>(item), qckFieldAdded);
    if (FKeepOrders)
        return;
    auto& field = static_cast<TQBFieldDef&>(item);
    // InsertItem places the item before Inserted runs, so the total already counts it. With three
    // fields present, the new one gets order 3.
    if (TQBTableDefs* tables = OwningTables())
        field.FOrder = tables->TotalFieldCount() - 1;
    else
        field.FOrder = IndexOf(&item);
}

void TQBFieldDefs::Deleting(TQBFunctionDef& item) {
    ReportField(static_cast<TQBFieldDef&>(item), qckFieldRemoved);
    if (FKeepOrders)
        return;
    auto& field = static_cast<TQBFieldDef&>(item);
    // Deleting runs while the field is still in place, so the loop skips it and moves each later
    // order down by one. Deleting order 1 of 0 to 3 turns 2 and 3 into 1 and 2.
    if (TQBTableDefs* tables = OwningTables()) {
        for (const auto& table : *tables)
            for (int i = 0; i < table->Fields().Count(); ++i) {
                TQBFieldDef& other = table->Fields()[i];
                if (&other != &field && other.FOrder > field.FOrder)
                    --other.FOrder;
            }
    }
    if (TQBSelectParser* parser = Parser(); parser && !field.Alias().empty()) {
        TQBOrderByItems& orderBy = parser->OrderBy();
        for (int i = 0; i < orderBy.Count(); ++i)
            if (orderBy[i] == field.Alias()) {
                orderBy.Delete(i);
                break;
            }
    }
}

TQBFieldDef* TQBFieldDefs::FindByAlias(std::string_view alias) const {
    for (const auto& item : FItems) {
        auto& field = static_cast<TQBFieldDef&>(*item);
        if (SameName(field.Alias(), alias))
            return &field;
    }
    return nullptr;
}

std::string TQBFieldDefs::GetSQL() const {
    std::string result;
    for (const auto& item : FItems) {
        const auto& field = static_cast<const TQBFieldDef&>(*item);
        // Procedure arguments are left out of the field list, and each written field goes on its
        // own line, indented two spaces.
        if (field.IsProcedureArgument())
            continue;
        if (!result.empty())
            result += ",\r\n";
        result += "  " + field.GetSQL();
    }
    return result;
}

} // namespace orv::qb
