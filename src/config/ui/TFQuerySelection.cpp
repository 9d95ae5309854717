/*
 * Builds the resizable modal dialog for picking a saved query, its parameter values and the
 * databases to load. A vertical splitter holds a horizontal splitter (the queries list beside the
 * parameters pane) above the databases grid. ConfigPanes builds the parameters pane, the databases
 * grid and the OK/Cancel row. The chosen query is whatever row is current in the queries cursor,
 * since the grid keeps the two in step.
 */
#include "config/ui/TFQuerySelection.h"

#include "config/TApplicationData.h"
#include "config/ui/ConfigPanes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace orv::config::ui {

TFQuerySelection::TFQuerySelection(TApplicationData& data, QWidget* parent)
    : QDialog(parent), data_(data) {
    setObjectName(QStringLiteral("FQuerySelection"));
    setWindowTitle(tr("Select Query"));
    resize(kWidth, kHeight);
    setModal(true);
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    SplitterLower = new QSplitter(Qt::Vertical, this);
    SplitterLower->setObjectName(QStringLiteral("SplitterLower"));
    SplitterLower->setChildrenCollapsible(false);
    SplitterUpper = new QSplitter(Qt::Horizontal, SplitterLower);
    SplitterUpper->setObjectName(QStringLiteral("SplitterUpper"));
    SplitterUpper->setChildrenCollapsible(false);

    cxGridQueriesList =
        new TConfigGrid(data.pFIBQueries(),
                        {{{QStringLiteral("NAME"), tr("Query Name"), true}, 180}}, SplitterUpper);
    cxGridQueriesList->setObjectName(QStringLiteral("cxGridQueriesList"));
    // The list cannot be edited here. Clicking a header sorts only the view, and typing jumps to a
    // matching name.
    cxGridQueriesList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridQueriesList->horizontalHeader()->setStretchLastSection(true);
    cxGridQueriesList->SetUserSorting(true);
    cxGridQueriesList->SetIncrementalSearch(true);

    const TParamsPane params = MakeParamsPane(data, true, SplitterUpper);
    cxGridParams = params.grid;
    NavigatorParams = params.navigator;
    SplitterUpper->setStretchFactor(0, 1);
    SplitterUpper->setStretchFactor(1, 0);
    // The 12 subtracted from kWidth equals the layout's left and right margins of 6 each. That
    // gives 444 − 12 − 219 = 213 pixels to the queries list.
    SplitterUpper->setSizes({kWidth - 12 - 219, 219});

    cxGridDatabases = MakeRefreshDatabasesGrid(data, 45, 270, SplitterLower);
    SplitterLower->setStretchFactor(0, 1);
    SplitterLower->setStretchFactor(1, 0);
    // This gives 353 − 93 − 50 = 210 pixels to the upper area and 93 to the databases grid. Only
    // the upper area grows when the dialog is resized.
    SplitterLower->setSizes({kHeight - 93 - 50, 93});
    layout->addWidget(SplitterLower, 1);

    const TOkCancelRow buttons = MakeOkCancelRow(this);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    layout->addLayout(buttons.layout);
}

void TFQuerySelection::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Without a saved query there is nothing to build a cube from.
    btnOk->setEnabled(data_.IsOpen() && data_.pFIBQueries().RecordCount() > 0);
    (btnOk->isEnabled() ? static_cast<QWidget*>(btnOk) : btnCancel)->setFocus();
}

void TFQuerySelection::done(int result) {
    // A value still in its editor counts as entered, whichever button closes the dialog.
    cxGridParams->CommitEdit();
    QDialog::done(result);
}

} // namespace orv::config::ui
