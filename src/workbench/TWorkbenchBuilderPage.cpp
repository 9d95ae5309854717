#include "workbench/TWorkbenchBuilderPage.h"

#include "querybuilder/TQBIBSelectParser.h"
#include "querybuilder/ui/TQBModelSync.h"
#include "querybuilder/ui/TQBWorkArea.h"

#include <QApplication>
#include <QPalette>
#include <QVBoxLayout>

namespace orv::workbench {

namespace {

// The comparison operators the workbench offers, in the order its users know them.
void SetWorkbenchOperators(qb::TQBOperators& operators) {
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

TWorkbenchBuilderPage::TWorkbenchBuilderPage(QWidget* parent)
    : QWidget(parent), FParser(std::make_unique<qb::TQBIBSelectParser>()) {
    setObjectName(QStringLiteral("QueryBuilder"));
    FParser->SetServer(qb::qssInterBase);
    FParser->SetDialect(qb::qibDialect3);
    SetWorkbenchOperators(FParser->Operators());
    FParser->OnParserError = [this](qb::TQBSelectParser& sender, const std::string& message,
                                    const std::string& token, int, int) {
        if (OnParserError)
            OnParserError(message, token, sender.Scanner().Position());
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FCanvas = new qb::ui::TQBWorkArea(this);
    qb::ui::TQBPalette palette = FCanvas->Palette();
    palette.ActiveCaptionText = Qt::black;
    palette.InactiveCaptionText = Qt::black;
    palette.WorkSpace = QApplication::palette().color(QPalette::Button);
    FCanvas->SetPalette(palette);
    layout->addWidget(FCanvas);
    FSync = new qb::ui::TQBModelSync(*FCanvas, *FParser, this);
    // No column source for tables read from SQL text: they stay in the model without windows.
    FCanvas->OnDragOver = [this](const QMimeData& data, QPoint point) {
        return OnDragOver && OnDragOver(data, point);
    };
    FCanvas->OnDragDrop = [this](const QMimeData& data, QPoint point) {
        if (OnDragDrop)
            OnDragDrop(data, point);
    };
    connect(FCanvas, &qb::ui::TQBWorkArea::TableAdded, this, &TWorkbenchBuilderPage::Changed);
    connect(FCanvas, &qb::ui::TQBWorkArea::TableRemoved, this, &TWorkbenchBuilderPage::Changed);
    connect(FSync, &qb::ui::TQBModelSync::ModelChanged, this, &TWorkbenchBuilderPage::Changed);
    connect(FCanvas, &qb::ui::TQBWorkArea::LinksChanged, this, &TWorkbenchBuilderPage::Changed);
}

TWorkbenchBuilderPage::~TWorkbenchBuilderPage() {
    // The canvas and the sync refer to the parser: they go first.
    delete FSync;
    delete FCanvas;
}

void TWorkbenchBuilderPage::SetSQL(const std::string& text) {
    FSync->SetSQL(text);
    Q_EMIT Changed();
}

std::string TWorkbenchBuilderPage::GetSQL() {
    return FSync->GetSQL();
}

void TWorkbenchBuilderPage::Clear() {
    FSync->Clear();
    Q_EMIT Changed();
}

bool TWorkbenchBuilderPage::Valid() const {
    return FParser->Valid();
}

int TWorkbenchBuilderPage::TableCount() const {
    return static_cast<int>(FCanvas->TableWindows().size());
}

qb::ui::TQBTable* TWorkbenchBuilderPage::AddTable(const std::string& tableName,
                                                  const std::string& alias,
                                                  const qb::ui::TQBFieldSource& fields) {
    qb::ui::TQBTable* table = FCanvas->AddTable(tableName, alias, QPoint(0, 0), true, fields);
    Q_EMIT Changed();
    return table;
}

void TWorkbenchBuilderPage::MoveTable(qb::ui::TQBTable& table, QPoint point) {
    const QPoint client = FCanvas->viewport()->mapFrom(this, point);
    const QPoint canvas = FCanvas->ClientToCanvas(client);
    table.SetBounds(QRect(canvas.x(), canvas.y(), table.Width(), table.Height()));
}

} // namespace orv::workbench
