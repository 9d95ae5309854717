/*
 * Builds the fixed-size modal dialog that edits the list of databases. It holds a grid over the
 * data's databases cursor, a navigator with all twelve buttons, and a Close button. Grid edits
 * collect per row, and any way of closing the dialog first goes through done, which posts that
 * row.
 */
#include "config/ui/TFDBSelection.h"

#include "config/TApplicationData.h"
#include "config/ui/TConfigGrid.h"
#include "config/ui/TConfigNavigator.h"
#include "config/ui/TPasswordDelegate.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::config::ui {

TFDBSelection::TFDBSelection(TApplicationData& data, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FDBSelection"));
    setWindowTitle(tr("Databases"));
    setFixedSize(kWidth, kHeight);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    // Each entry pairs a column description with a starting width in pixels. With auto widths on,
    // the five widths (453 pixels in total) are kept in proportion as the grid resizes.
    cxGridDatabases =
        new TConfigGrid(data.pFIBDatabases(),
                        {{{QStringLiteral("ID"), tr("ID"), true}, 25},
                         {{QStringLiteral("DATABASE_PATH"), tr("Database Path")}, 216},
                         {{QStringLiteral("LOGIN_NAME"), tr("User Name")}, 78},
                         {{QStringLiteral("LOGIN_PASSWORD"), tr("Password"), false, true}, 63},
                         {{QStringLiteral("ALIAS_NAME"), tr("Alias")}, 71}},
                        this);
    cxGridDatabases->setObjectName(QStringLiteral("cxGridDatabases"));
    cxGridDatabases->SetRowEditing(true);
    cxGridDatabases->SetUserSorting(false);
    cxGridDatabases->SetAutoWidths(true);
    // Column 3 is LOGIN_PASSWORD. The delegate is attached to a view column, and that index stays
    // put because user sorting is off.
    cxGridDatabases->setItemDelegateForColumn(3, new TPasswordDelegate(cxGridDatabases));
    layout->addWidget(cxGridDatabases, 1);

    using enum TNavigatorButton;
    Navigator = new TConfigNavigator(*cxGridDatabases,
                                     {nbFirst, nbPriorPage, nbPrior, nbNext, nbNextPage, nbLast,
                                      nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh},
                                     this);
    layout->addWidget(Navigator);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnClose = new QPushButton(tr("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Close goes through accept and from there into the done override below, so the pending row is
    // posted there too.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);
}

void TFDBSelection::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // This runs on every show, so focus returns to the grid each time the dialog is shown.
    cxGridDatabases->setFocus();
}

void TFDBSelection::done(int result) {
    // Whatever way the dialog is closed, a row half typed in is stored or, when it cannot
    // be, the user is told why and stays to correct or cancel it.
    if (!cxGridDatabases->PostRow())
        return;
    QDialog::done(result);
}

} // namespace orv::config::ui
