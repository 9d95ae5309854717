/*
 * Keeps the parser's model of tables, fields and joins in step with the canvas. Canvas signals for
 * added or removed windows, alias changes and row check marks edit the model, and every model
 * change is passed on as ModelChanged. SetSQL works the other way: it parses text, builds windows
 * for the model's tables and then links for its join conditions, and clears both sides if anything
 * throws. The parser must outlive this object, because its destructor unsubscribes from it.
 */
#include "querybuilder/ui/TQBModelSync.h"

#include "querybuilder/QBStringUtils.h"
#include "querybuilder/TQBSelectParser.h"
#include "querybuilder/ui/QBModelJoins.h"
#include "querybuilder/ui/TQBWorkArea.h"

#include <algorithm>

namespace orv::qb::ui {

namespace {

// Holds the canvas's painting lock for a bulk change, also when an error ends it.
class TPaintLock {
public:
    // The previous lock state is saved and restored, so a nested lock leaves an outer one in
    // force.
    explicit TPaintLock(TQBWorkArea& canvas) : FCanvas(canvas), FWasLocked(canvas.PaintLocked()) {
        canvas.SetPaintLocked(true);
    }
    ~TPaintLock() { FCanvas.SetPaintLocked(FWasLocked); }
    TPaintLock(const TPaintLock&) = delete;
    TPaintLock& operator=(const TPaintLock&) = delete;

private:
    TQBWorkArea& FCanvas;
    bool FWasLocked;
};

bool IsDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

} // namespace

TQBModelSync::TQBModelSync(TQBWorkArea& canvas, TQBSelectParser& parser, QObject* parent)
    : QObject(parent), FCanvas(canvas), FParser(parser) {
    canvas.SetParser(&parser);
    connect(&canvas, &TQBWorkArea::TableAdded, this, &TQBModelSync::TableAdded);
    connect(&canvas, &TQBWorkArea::TableRemoved, this, &TQBModelSync::TableRemoved);
    connect(&canvas, &TQBWorkArea::AliasChanged, this, &TQBModelSync::AliasChanged);
    connect(&canvas, &TQBWorkArea::FieldCheckChanged, this, &TQBModelSync::FieldCheckChanged);
    FSubscription = parser.Changes().Subscribe([this](TQBNotifier&) { Q_EMIT ModelChanged(); });
}

TQBModelSync::~TQBModelSync() {
    FParser.Changes().Unsubscribe(FSubscription);
}

std::string TQBModelSync::GetSQL() {
    return FParser.GetSQL();
}

void TQBModelSync::Clear() {
    FParser.Clear();
    FCanvas.ClearCanvas();
}

TQBTableDef* TQBModelSync::ModelTableOf(const TQBTable& window) const {
    const std::string key = window.Key();
    // A window with a blank key is found by table name; any other is found by its key used as an
    // alias.
    if (Trim(key).empty())
        return FParser.Tables().FindByTableName(window.TableName());
    return FParser.Tables().FindByAlias(key);
}

// --- notifications of the canvas ----------------------------------------------------------------

void TQBModelSync::TableAdded(TQBTable* window) {
    TQBTableDef* table = ModelTableOf(*window);
    if (!table) {
        // A new model table takes the window's name and key; the name is written again below for
        // existing tables too.
        table = &FParser.Tables().Add();
        table->SetTableName(window->TableName());
        table->SetAlias(window->Key());
    }
    table->SetTableName(window->TableName());
    if (dynamic_cast<TQBStoredProc*>(window)) {
        table->SetTableKind(qtbProcedure);
        TQBFieldDefs& fields = table->Fields();
        // Every argument field is removed before the rows are copied in afresh; deleting from the
        // end keeps the remaining indexes valid.
        for (int i = fields.Count() - 1; i >= 0; --i)
            if (fields[i].IsProcedureArgument())
                fields.Delete(i);
        for (int i = 0; i < window->ItemCount(); ++i) {
            const TQBListItem& row = window->Item(i);
            if (row.IsField())
                continue;
            TQBFieldDef& argument = fields.Add();
            argument.SetText(row.Name);
            argument.SetDataType(ModelDataType(row.DataType));
            // An unchecked row stores a default TQBValue, a checked null row stores nullptr, and
            // any other checked row stores its own value.
            argument.SetValue(row.Checked ? (row.IsNull ? TQBValue(nullptr) : row.Value)
                                          : TQBValue());
            argument.SetParamType(qptInput);
        }
    } else {
        table->SetTableKind(qtbTable);
    }
}

void TQBModelSync::TableRemoved(TQBTable* window) {
    if (TQBTableDef* table = ModelTableOf(*window))
        FParser.Tables().Remove(table);
}

void TQBModelSync::AliasChanged(TQBTable* window, const QString& oldKeyText) {
    const std::string oldKey = oldKeyText.toStdString();
    TQBTableDefs& tables = FParser.Tables();
    TQBTableDef* table = nullptr;
    // A key other than the table name was an alias and is looked up as one. A window showing its
    // plain name may be stored with that name as its alias or with no alias, so both lookups are
    // tried: renaming orders to o tries alias orders, then table name orders.
    if (oldKey != window->TableName()) {
        table = tables.FindByAlias(oldKey);
    } else {
        table = tables.FindByAlias(window->TableName());
        if (!table)
            table = tables.FindByTableName(window->TableName());
    }
    if (table)
        table->SetAlias(window->Key());
}

void TQBModelSync::FieldCheckChanged(TQBTable* window, TQBListItem* item) {
    TQBTableDef* table = ModelTableOf(*window);
    if (!table)
        return;
    TQBFieldDefs& fields = table->Fields();
    // Only a plain reference to the column stands for the row: an aggregate over it, or a
    // function whose name happens to equal the column's, is a field of its own.
    TQBFieldDef* field = nullptr;
    // Takes the first plain reference to the column; procedure arguments never match.
    for (int i = 0; i < fields.Count() && !field; ++i)
        if ((fields[i].Kind() == qekField || fields[i].Kind() == qekOther) &&
            !fields[i].IsProcedureArgument() && fields.SameName(fields[i].Text(), item->Name))
            field = &fields[i];
    // When the check mark and the model already agree, such as on a repeated notification, nothing
    // changes.
    if (!item->Checked && field) {
        const std::string text = field->Text();
        fields.Remove(field);
        // Removing a field may leave a single field of that name with a numbered alias, which is
        // then cleared.
        ClearDuplicateAlias(text);
    } else if (item->Checked && !field) {
        TQBUpdateGuard guard(FParser.Tables());
        TQBFieldDef& added = fields.Add();
        added.SetText(item->Name);
        added.SetKind(qekField);
        added.SetDataType(ModelDataType(item->DataType));
        added.SetValue(item->Value);
    }
}

void TQBModelSync::ClearDuplicateAlias(const std::string& name) {
    TQBFieldDef* only = nullptr;
    int count = 0;
    // Counts the fields named name across all tables and keeps the last one seen; any count other
    // than one leaves the aliases alone.
    for (const auto& table : FParser.Tables())
        for (int i = 0; i < table->Fields().Count(); ++i)
            if (table->Fields()[i].Text() == name) {
                only = &table->Fields()[i];
                ++count;
            }
    if (count != 1)
        return;
    const std::string& alias = only->Alias();
    // Clears only an alias made of the name followed by at least one digit: id1 or id23 for id,
    // but not id or idx.
    if (alias.size() > name.size() && alias.starts_with(name) &&
        IsDigits(std::string_view(alias).substr(name.size())))
        only->SetAlias("");
}

// --- rebuilding the canvas from SQL -------------------------------------------------------------

void TQBModelSync::SetSQL(const std::string& text) {
    // The lock covers the whole rebuild and is released on every exit, also after a throw.
    TPaintLock lock(FCanvas);
    Clear();
    try {
        FParser.ParseSQL(text);
        if (CreateWindows())
            CreateLinks();
    } catch (...) {
        // Any exception clears the model and the canvas before it propagates; a false result from
        // CreateWindows only skips the links.
        Clear();
        throw;
    }
}

bool TQBModelSync::CreateWindows() {
    // Windows may add or drop model tables as they go; walk a snapshot.
    std::vector<TQBTableDef*> tables;
    for (const auto& table : FParser.Tables())
        tables.push_back(table.get());
    for (TQBTableDef* table : tables) {
        if (table->IsPseudoTable())
            continue;
        // A table not yet known as a procedure goes to OnCheckProcedureName only when the callback
        // is set and the parser does not write empty procedure arguments.
        if (!FParser.WritesEmptyProcedureArguments() && OnCheckProcedureName &&
            table->TableKind() != qtbProcedure) {
            bool isProcedure = false;
            OnCheckProcedureName(table->TableName(), isProcedure);
            if (isProcedure)
                table->SetTableKind(qtbProcedure);
        }
        TQBProcParams params;
        // The text's arguments, in order, become input parameters that carry their values.
        if (table->TableKind() == qtbProcedure)
            for (int i = 0; i < table->Fields().Count(); ++i) {
                const TQBFieldDef& field = table->Fields()[i];
                if (field.IsProcedureArgument())
                    params.push_back({field.Text(), FromModelDataType(field.DataType()),
                                      TQBParamDirection::qpdInput, field.Value()});
            }
        const std::optional<TQBTableFields> answer =
            OnGetTableFields ? OnGetTableFields(table->TableName()) : std::nullopt;
        // Without the application's field list the rebuild stops: later tables get no window and
        // no links are made.
        if (!answer)
            return false;
        std::vector<std::string> columns;
        for (const TQBFieldInfo& column : answer->Fields)
            columns.push_back(column.Name);
        FParser.AbsorbTableFields(*table, columns);
        if (answer->Params) {
            // The application's list names and types the arguments the text gives values.
            TQBProcParams given;
            for (const TQBProcParam& param : *answer->Params)
                if (param.Direction == TQBParamDirection::qpdInput ||
                    param.Direction == TQBParamDirection::qpdInputOutput)
                    given.push_back(param);
            // Arguments are matched by position. Those the text gives keep their values and take
            // the application's names and types, missing ones are appended from its list, and
            // extras are cut off. Three values against two inputs keep two; one value against two
            // inputs appends the second.
            for (size_t k = 0; k < given.size(); ++k) {
                if (k < params.size()) {
                    params[k].Name = given[k].Name;
                    params[k].DataType = given[k].DataType;
                } else {
                    params.push_back(given[k]);
                }
            }
            params.resize(given.size());
        } else {
            params.clear();
        }
        const QPoint origin(0, 0);
        TQBTable* window = table->TableKind() == qtbProcedure
                               ? FCanvas.AddStoredProc(table->TableName(), table->Alias(), origin,
                                                       true, params, answer->Fields)
                               : FCanvas.AddTable(table->TableName(), table->Alias(), origin, true,
                                                  answer->Fields);
        // A null window is skipped, and its model table stays without a window.
        if (!window)
            continue;
        // The model alias goes to the window unless it equals the table name.
        if (window->TableName() != table->Alias())
            window->SetAlias(table->Alias());
        TQBFieldDefs& fields = table->Fields();
        for (int i = 0; i < fields.Count(); ++i) {
            TQBFieldDef& field = fields[i];
            if (field.Text() == "*")
                continue;
            // An argument is shown by its parameter row, an output field by its column's
            // row, also where a parameter and a column share a name.
            TQBListItem* row = nullptr;
            const TQBListItemKind kind = field.IsProcedureArgument() ? qlkParameter : qlkField;
            for (int r = 0; r < window->ItemCount() && !row; ++r)
                if (window->Item(r).Kind == kind &&
                    FParser.SameName(window->Item(r).Name, field.Text()))
                    row = &window->Item(r);
            if (!row) {
                // An expression without a matching row is left alone. A plain column the window
                // lacks is deleted from the model, reported through the parser, and stops the
                // rebuild.
                if (field.Kind() != qekField)
                    continue;
                const std::string missing = field.Text();
                fields.Delete(i);
                FParser.ReportError(4, missing, 1 + static_cast<int>(missing.size()), 1);
                return false;
            }
            // Busy marks the check mark as set by the program while SetChecked runs.
            row->Busy = true;
            // Any field whose parameter type is not input is checked; an input is checked only
            // when its value holds something other than std::monostate.
            const bool checked = field.ParamType() != qptInput ||
                                 !std::holds_alternative<std::monostate>(field.Value());
            if (row->Checked != checked)
                window->SetChecked(*row, checked);
            row->Busy = false;
        }
        // Alias collisions are repaired after each table, before the next window is built.
        FParser.Tables().RepairAliasCollisions();
    }
    return true;
}

void TQBModelSync::CreateLinks() {
    std::vector<TQBJoinDef*> conditions;
    for (const auto& condition : FParser.Joins())
        conditions.push_back(condition.get());
    auto findWindow = [this](const std::string& key) -> TQBTable* {
        for (const auto& window : FCanvas.TableWindows())
            if (FParser.SameName(window->Key(), key))
                return window.get();
        return nullptr;
    };
    for (TQBJoinDef* condition : conditions) {
        TQBTable* left = findWindow(condition->LeftTable);
        TQBTable* right = findWindow(condition->RightTable);
        // A condition missing a window, a field name or a row is skipped, as is one for which the
        // canvas creates no link.
        if (!left || !right || condition->LeftField.empty() || condition->RightField.empty())
            continue;
        TQBListItem* leftRow = left->FindItem(condition->LeftField);
        TQBListItem* rightRow = right->FindItem(condition->RightField);
        if (!leftRow || !rightRow)
            continue;
        TQBLink* link = FCanvas.CreateLink(*left, *right, *leftRow, *rightRow);
        if (!link)
            continue;
        // The link reads from its join's first window; the condition may read the other way.
        const bool reversed = link->Join().Table1 != left;
        link->Join().JoinType =
            reversed ? MirroredJoinType(condition->JoinType) : condition->JoinType;
        link->SetOperator(reversed ? MirrorOperator(condition->Relate) : condition->Relate);
    }
}

} // namespace orv::qb::ui
