/*
 * Wraps the InterBase query builder widget as one page of the workbench. The constructor sets the
 * server, dialect 3, the workbench's operator list and its palette. It then routes the builder's
 * parser errors and the canvas's drag callbacks out through this page's std::function members, and
 * the change signals through Changed. The other methods forward to the builder and emit Changed
 * wherever they alter its content, so command states can follow.
 */
#include "workbench/TWorkbenchBuilderPage.h"

#include "querybuilder/TQBIBSelectParser.h"
#include "querybuilder/ui/TInterBaseQueryBuilder.h"
#include "querybuilder/ui/TQBTableList.h"
#include "querybuilder/ui/TQBWorkArea.h"

#include <QApplication>
#include <QPalette>
#include <QVBoxLayout>

namespace orv::workbench {

namespace {

// The comparison operators the workbench offers, in the order its users know them.
void SetWorkbenchOperators(qb::TQBOperators& operators) {
    // Cleared first, so the parser offers only these operators, in this order.
    operators.Clear();
    for (const char* op : {"=", "<>", "<", ">", "<=", ">=", "LIKE", "NOT LIKE"})
        operators.Add(op);
    operators.Add("IN", 1, {}, "(", ")", true);
    operators.Add("NOT IN", 1, {}, "(", ")", true);
    operators.Add("BETWEEN", 2, "AND");
    operators.Add("NOT BETWEEN", 2, "AND");
    operators.Add("IS NULL", 0);
    operators.Add("IS NOT NULL", 0);
    operators.Add("CONTAINING");
    operators.Add("STARTING WITH");
}

} // namespace

TWorkbenchBuilderPage::TWorkbenchBuilderPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FBuilder = new qb::ui::TInterBaseQueryBuilder(this);
    FBuilder->setObjectName(QStringLiteral("QueryBuilder"));
    layout->addWidget(FBuilder);

    FBuilder->SetSQLServer(qb::qssInterBase);
    FBuilder->SetSQLDialect(qb::qibDialect3);
    SetWorkbenchOperators(FBuilder->Parser().Operators());
    qb::ui::TQBPalette palette = FBuilder->Palette();
    palette.ActiveCaptionText = Qt::black;
    palette.InactiveCaptionText = Qt::black;
    palette.WorkSpace = QApplication::palette().color(QPalette::Button);
    FBuilder->SetPalette(palette);
    // OnGetTableFields stays unset: the tables of an imported text stay in the model (and in
    // the generated SQL) without windows, so importing never queries the database.
    FBuilder->Parser().OnParserError = [this](qb::TQBSelectParser& sender,
                                              const std::string& message, const std::string& token,
                                              int, int) {
        // The callback is checked on each error, so it can be set or replaced after construction.
        // The position is read from the sending parser's scanner at the moment of the error, and
        // the last two arguments are ignored.
        if (OnParserError)
            OnParserError(message, token, sender.Scanner().Position());
    };

    qb::ui::TQBWorkArea& canvas = Canvas();
    // The canvas tells drop points in its parent's coordinates; this page speaks its own.
    auto toPage = [this, &canvas](QPoint point) {
        // Points are mapped from the canvas's parent to this page, so OnDragOver and OnDragDrop
        // always receive page coordinates. A canvas without a parent is mapped from its own
        // coordinates.
        QWidget* owner = canvas.parentWidget();
        return owner ? owner->mapTo(this, point) : canvas.mapTo(this, point);
    };
    canvas.OnDragOver = [this, toPage](const QMimeData& data, QPoint point) {
        // With no handler set, the drag is refused (false).
        return OnDragOver && OnDragOver(data, toPage(point));
    };
    canvas.OnDragDrop = [this, toPage](const QMimeData& data, QPoint point) {
        if (OnDragDrop)
            OnDragDrop(data, toPage(point));
    };
    // Changed gathers four sources: windows added, windows removed, links changed and the
    // builder's model changed.
    connect(&canvas, &qb::ui::TQBWorkArea::TableAdded, this, &TWorkbenchBuilderPage::Changed);
    connect(&canvas, &qb::ui::TQBWorkArea::TableRemoved, this, &TWorkbenchBuilderPage::Changed);
    connect(&canvas, &qb::ui::TQBWorkArea::LinksChanged, this, &TWorkbenchBuilderPage::Changed);
    connect(FBuilder, &qb::ui::TCustomQueryBuilder::ModelChanged, this,
            &TWorkbenchBuilderPage::Changed);
}

TWorkbenchBuilderPage::~TWorkbenchBuilderPage() = default;

qb::ui::TQBWorkArea& TWorkbenchBuilderPage::Canvas() const {
    return FBuilder->Canvas();
}

void TWorkbenchBuilderPage::SetSQL(const std::string& text) {
    // Changed is emitted even when parsing fails, since the builder keeps what the parser could
    // read.
    FBuilder->SetSQL(text);
    Q_EMIT Changed();
}

std::string TWorkbenchBuilderPage::GetSQL() {
    return FBuilder->GetSQL();
}

void TWorkbenchBuilderPage::Clear() {
    FBuilder->Clear();
    Q_EMIT Changed();
}

bool TWorkbenchBuilderPage::Valid() const {
    return FBuilder->Parser().Valid();
}

int TWorkbenchBuilderPage::TableCount() const {
    return FBuilder->Tables().Count();
}

qb::ui::TQBTable* TWorkbenchBuilderPage::AddTable(const std::string& tableName,
                                                  const std::string& alias,
                                                  const qb::ui::TQBFieldSource& fields) {
    qb::ui::TQBTable* table = FBuilder->Tables().AddTable(tableName, alias, fields);
    // Emitted even when the builder refuses the table and returns null.
    Q_EMIT Changed();
    return table;
}

void TWorkbenchBuilderPage::MoveTable(qb::ui::TQBTable& table, QPoint point) {
    qb::ui::TQBWorkArea& canvas = Canvas();
    // The point goes from page coordinates to the canvas viewport's client coordinates, then
    // through ClientToCanvas to canvas coordinates. The window keeps its width and height.
    const QPoint client = canvas.viewport()->mapFrom(this, point);
    const QPoint position = canvas.ClientToCanvas(client);
    table.SetBounds(QRect(position.x(), position.y(), table.Width(), table.Height()));
}

} // namespace orv::workbench
