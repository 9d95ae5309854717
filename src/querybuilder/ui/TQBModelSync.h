#pragma once

#include "querybuilder/ui/QBFieldTypes.h"

#include <QObject>
#include <functional>
#include <optional>
#include <string>

namespace orv::qb {
class TQBSelectParser;
class TQBTableDef;
} // namespace orv::qb

namespace orv::qb::ui {

class TQBWorkArea;
class TQBTable;
struct TQBListItem;

// What the application tells about one table of a query: its columns, and for a procedure
// its parameters (none for a table).
struct TQBTableFields {
    TQBFieldSource Fields;
    std::optional<TQBProcParams> Params;
};

// Keeps the query model in step with the canvas: applies the canvas's notifications (a
// window added or removed, an alias renamed, a field checked) to the model, and rebuilds
// the canvas from SQL text. The builder component's part between the two; neither the
// canvas nor the model is owned.
class TQBModelSync : public QObject {
    Q_OBJECT
public:
    TQBModelSync(TQBWorkArea& canvas, TQBSelectParser& parser, QObject* parent = nullptr);
    ~TQBModelSync() override;

    // Parses text into the model and rebuilds the canvas: a window per FROM item whose
    // columns OnGetTableFields supplies (the first table without them ends the windows),
    // check marks for the selected fields and a link per join condition. Parse errors go
    // through the parser; a selected field missing from a table's columns is reported as
    // "Field '%s' not found." and dropped from the model, and no further windows are made.
    // When an error is raised instead (a parse error without a handler, a join that cannot
    // be bound), model and canvas are both left empty, so that neither shows half a query.
    void SetSQL(const std::string& text);
    std::string GetSQL();
    // Empties model and canvas (the canvas remembers where its windows stood).
    void Clear();

    // Asked for the columns of a table named in SQL text; no answer leaves it without window.
    std::function<std::optional<TQBTableFields>(const std::string& tableName)> OnGetTableFields;
    // Asked, where the SQL flavour cannot tell a procedure without arguments from a table,
    // whether a FROM item is a procedure.
    std::function<void(const std::string& name, bool& isProcedure)> OnCheckProcedureName;

    // The handlers of the canvas's notifications.
    void TableAdded(TQBTable* window);
    void TableRemoved(TQBTable* window);
    void AliasChanged(TQBTable* window, const QString& oldKey);
    void FieldCheckChanged(TQBTable* window, TQBListItem* item);

Q_SIGNALS:
    // The model changed, through the canvas or otherwise (for views of the SQL text).
    void ModelChanged();

private:
    TQBTableDef* ModelTableOf(const TQBTable& window) const;
    // A numbered output name (NAME1) is no longer needed when its field is the only NAME.
    void ClearDuplicateAlias(const std::string& name);
    // Creates the windows; false when a field was missing and the rebuild ended.
    bool CreateWindows();
    void CreateLinks();

    TQBWorkArea& FCanvas;
    TQBSelectParser& FParser;
    int FSubscription = 0;
};

} // namespace orv::qb::ui
