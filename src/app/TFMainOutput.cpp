// The main window's way out for the pivot: print, preview, page setup, report design, the four
// exports and the chart window.

#include "app/TFMain.h"
#include "cube/export/PivotExport.h"
#include "cube/ui/TFChart.h"
#include "cube/ui/TPivotPrinting.h"
#include "cube/ui/TWaitCursor.h"
#include "pivot/TPivotEngine.h"
#include "pivot/TPivotFlatGrid.h"
#include "pivotgrid/TPivotGrid.h"

#include <QFileDialog>
#include <QMessageBox>

namespace orv::app {

using orv::cube::TPivotExportKind;

void TFMain::CreateOutputCommands() {
    // The report input is made at each print, preview or design call, so it always reflects the
    // pivot as it is then: the expanded result and the text of its filters.
    FPrinting = new orv::cube::ui::TPivotPrinting(this, [this] {
        return orv::cube::ui::TPivotPrinting::TReportInput{
            OutputResult(true), orv::cube::ui::PivotFilterText(DBPivotGrid->Definition())};
    });
    FPrinting->setObjectName(QStringLiteral("dxComponentPrinter"));
    ActionFilePrint->OnExecute = [this] { FPrinting->Print(); };
    ActionFilePreview->OnExecute = [this] { FPrinting->Preview(); };
    ActionFilePageSetup->OnExecute = [this] { FPrinting->PageSetup(); };
    ActionFileCustomize->OnExecute = [this] { FPrinting->Customize(); };
    // These numbers are cast to TPivotExportKind in ExportPivot, so they must follow that
    // enumeration's order.
    ActionExportExcel->OnExecute = [this] { ExportPivot(0); };
    ActionExportText->OnExecute = [this] { ExportPivot(1); };
    ActionExportHtml->OnExecute = [this] { ExportPivot(2); };
    ActionExportXML->OnExecute = [this] { ExportPivot(3); };
    ActionExportChart->OnExecute = [this] { ActionExportChartExecute(); };
}

// Null when the table is not open. An expanded result comes from the flat grid over the engine;
// otherwise the engine computes the definition as it stands.
std::shared_ptr<const orv::pivot::TPivotResult> TFMain::OutputResult(bool expanded) {
    if (!FDocument->mtbMemTableMain().Active())
        return nullptr;
    const orv::pivot::TPivotDefinition& definition = DBPivotGrid->Definition();
    orv::pivot::TPivotEngine& engine = FDocument->Engine();
    return expanded ? orv::pivot::TPivotFlatGrid::ExpandedResult(engine, definition)
                    : engine.Compute(definition);
}

void TFMain::ExportPivot(int kind) {
    QFileDialog SaveDialog(this);
    SaveDialog.setObjectName(QStringLiteral("SaveDialog"));
    SaveDialog.setAcceptMode(QFileDialog::AcceptSave);
    if (SaveDialog.exec() != QDialog::Accepted || SaveDialog.selectedFiles().isEmpty())
        return;
    const std::string chosen = SaveDialog.selectedFiles().constFirst().toStdString();
    const auto exportKind = static_cast<TPivotExportKind>(kind);
    // The export rule can change the chosen name's extension; the file actually written is this
    // path.
    const std::string path = orv::cube::ExportFileName(chosen, exportKind);
    // The dialog asked about the file the user chose, not about the one the extension rule
    // turns it into.
    if (orv::cube::ExportReplacesAnotherFile(chosen, exportKind) &&
        QMessageBox::question(
            this, tr("Confirmation"),
            tr("%1 already exists.\nDo you want to replace it?").arg(QString::fromStdString(path)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // The wait cursor covers only the computing and the writing, not the questions asked before.
    orv::cube::ui::TWaitCursor wait;
    const auto result = OutputResult(true);
    // Without an open table an empty flat grid is written, so the file is still made.
    orv::cube::WritePivotExport(result ? orv::pivot::TPivotFlatGrid(*result)
                                       : orv::pivot::TPivotFlatGrid(),
                                exportKind, path);
}

void TFMain::ActionExportChartExecute() {
    // Made for this opening only: each opening starts from the pivot as it is now.
    orv::cube::ui::TFChart chart(OutputResult(false), this);
    chart.exec();
}

} // namespace orv::app
