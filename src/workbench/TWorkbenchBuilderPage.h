#pragma once
// What the workbench needs of the visual query builder, in one place: SQL in and out,
// clearing, its windows, dropping objects on it and its parse errors. The rest of the
// workbench talks to the builder only through this class.

#include "querybuilder/ui/QBFieldTypes.h"

#include <QWidget>
#include <functional>
#include <string>

class QMimeData;

namespace orv::qb::ui {
class TInterBaseQueryBuilder;
class TQBTable;
class TQBWorkArea;
} // namespace orv::qb::ui

namespace orv::workbench {

class TWorkbenchBuilderPage : public QWidget {
    Q_OBJECT
public:
    explicit TWorkbenchBuilderPage(QWidget* parent = nullptr);
    ~TWorkbenchBuilderPage() override;

    // Parses text into the builder. Parse errors go to OnParserError and leave Valid() false;
    // the builder keeps what the parser could read.
    void SetSQL(const std::string& text);
    std::string GetSQL();
    void Clear();
    bool Valid() const;

    // Table windows on the canvas.
    int TableCount() const;
    // Adds a window for a table or procedure with these columns, placed by the builder;
    // null when the builder refuses it.
    qb::ui::TQBTable* AddTable(const std::string& tableName, const std::string& alias,
                               const qb::ui::TQBFieldSource& fields);
    // Moves a window to a point given in this page's coordinates.
    void MoveTable(qb::ui::TQBTable& table, QPoint point);

    // A parse error: the message, the token, and the parser's scanner position after it
    // (1-based, in bytes of the text given to SetSQL).
    std::function<void(const std::string& message, const std::string& token, int scannerPosition)>
        OnParserError;
    // Drags from other widgets onto the canvas, with the point in this page's coordinates.
    std::function<bool(const QMimeData& data, QPoint point)> OnDragOver;
    std::function<void(const QMimeData& data, QPoint point)> OnDragDrop;

    qb::ui::TInterBaseQueryBuilder& Builder() const { return *FBuilder; }
    qb::ui::TQBWorkArea& Canvas() const;

Q_SIGNALS:
    // Windows or the model changed (command states depend on them).
    void Changed();

private:
    // Owns model, canvas and panels.
    qb::ui::TInterBaseQueryBuilder* FBuilder; // child
};

} // namespace orv::workbench
