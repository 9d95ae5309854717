/*
 * Builds the resizable modal refresh dialog: the databases grid and the parameters pane side by
 * side in a horizontal splitter, with OK and Cancel below. Only the databases side grows when the
 * dialog is resized. Closing commits any open parameter editor.
 */
#include "config/ui/TFRefreshSelection.h"

#include "config/ui/ConfigPanes.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace orv::config::ui {

TFRefreshSelection::TFRefreshSelection(TApplicationData& data, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FRefreshSelection"));
    setWindowTitle(tr("Refresh Cube"));
    resize(kWidth, kHeight);
    setModal(true);
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    cxGridDatabases = MakeRefreshDatabasesGrid(data, 46, 176, Splitter);
    const TParamsPane params = MakeParamsPane(data, false, Splitter);
    cxGridParams = params.grid;
    NavigatorParams = params.navigator;
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);
    // This gives 465 − 12 − 225 = 228 pixels to the databases grid, the 12 being the two 6-pixel
    // layout margins.
    Splitter->setSizes({kWidth - 12 - 225, 225});
    layout->addWidget(Splitter, 1);

    const TOkCancelRow buttons = MakeOkCancelRow(this);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    layout->addLayout(buttons.layout);
}

void TFRefreshSelection::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Unlike query selection, OK is never disabled here, so it always takes focus.
    btnOk->setFocus();
}

void TFRefreshSelection::done(int result) {
    // A parameter value still in its editor is kept whether the dialog ends with OK or Cancel.
    cxGridParams->CommitEdit();
    QDialog::done(result);
}

} // namespace orv::config::ui
