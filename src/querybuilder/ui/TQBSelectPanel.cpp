/*
 * Keeps the Selection tab in step with the select parser: a DISTINCT check box above a
 * TQBSelectGrid. SetParser hands the same parser to the grid. RefreshFromModel rebuilds both from
 * the model. A click on the box writes DISTINCT back to the parser straight away; with no parser
 * set, clicks change nothing.
 */
#include "querybuilder/ui/TQBSelectPanel.h"

#include "querybuilder/QBStringUtils.h"
#include "querybuilder/TQBSelectParser.h"
#include "querybuilder/ui/TQBSelectGrid.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <stdexcept>

namespace orv::qb::ui {

TQBSelectPanel::TQBSelectPanel(QWidget* parent) : QWidget(parent) {
    if (!parent)
        throw std::runtime_error("Invalid parent for selection grid");
    setObjectName("QBSelectPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    FUniqueBox = new QCheckBox("Select only unique records", this);
    FUniqueBox->setObjectName("QBUniqueRecords");
    layout->addWidget(FUniqueBox);
    FGrid = new TQBSelectGrid(this);
    layout->addWidget(FGrid, 1);
    connect(FUniqueBox, &QCheckBox::clicked, this, &TQBSelectPanel::UniqueBoxClicked);
}

void TQBSelectPanel::SetParser(TQBSelectParser* parser) {
    FParser = parser;
    FGrid->SetParser(parser);
}

void TQBSelectPanel::Clear() {
    FGrid->Clear();
    // Signals from the box are blocked while code sets it, so only a user click reaches
    // UniqueBoxClicked.
    const QSignalBlocker blocker(FUniqueBox);
    FUniqueBox->setChecked(false);
}

void TQBSelectPanel::RefreshFromModel() {
    // The current row is read before Clear empties the grid. It is restored only if the rebuilt
    // grid still has it: with row 3 current, at least 4 rows must come back.
    const int current = FGrid->currentRow();
    Clear();
    if (!FParser)
        return;
    // Fields whose text is only whitespace are skipped, as are procedure arguments.
    for (TQBFieldDef* field : FParser->Tables().FieldsInOrder())
        if (!field->IsProcedureArgument() && !Trim(field->Text()).empty())
            FGrid->AddField(*field);
    const QSignalBlocker blocker(FUniqueBox);
    FUniqueBox->setChecked(FParser->Distinct());
    if (current >= 0 && current < FGrid->rowCount())
        FGrid->setCurrentCell(current, 0);
}

void TQBSelectPanel::RenameTable(const std::string& oldKey, const std::string& newKey) {
    FGrid->RenameTable(oldKey, newKey);
}

void TQBSelectPanel::UniqueBoxClicked(bool checked) {
    if (FParser)
        FParser->SetDistinct(checked);
}

} // namespace orv::qb::ui
