// The main window's side of the presentation controls: the bookkeeping after a field
// moved, the totals header style, and the panel's lists when the fields are made anew.

#include "app/TFMain.h"
#include "app/TPivotBottomPanel.h"
#include "pivotgrid/TPivotGrid.h"

namespace orv::app {

void TFMain::DBPivotGridFieldPosChanged(const QString& columnName) {
    pnSettings->DBPivotGridFieldPosChanged(columnName);
    FDocument->SetCubeModified(true);
}

void TFMain::CubeFieldsReset() {
    pnSettings->ClearSortCombos();
}

void TFMain::DBPivotGridStylesGetColumnGroupStyle(orv::pivot::TPivotAxisKind,
                                                  const orv::pivot::TPivotHeaderCell& cell,
                                                  orv::pivotgrid::TPivotGridCellStyle& style) {
    if (!cell.isTotal)
        return;
    // stBoldBlueFont
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    font.setBold(true);
    style.font = font;
    style.textColor = QColor(Qt::blue);
}

} // namespace orv::app
