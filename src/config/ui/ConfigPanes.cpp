/*
 * Builds the widget groups the query dialogs share. One is the grid of source databases with their
 * refresh flags. Another is the parameter grid with its navigator and an optional refresh action
 * that re-syncs parameters from the query text. The last is a right-aligned OK/Cancel row. Each
 * builder gives its widgets the caller's parent, or the dialog, as owner.
 */
#include "config/ui/ConfigPanes.h"

#include "config/TApplicationData.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv::config::ui {

TConfigGrid* MakeRefreshDatabasesGrid(TApplicationData& data, int refreshWidth, int aliasWidth,
                                      QWidget* parent) {
    // Each column pairs a model column (field, caption, read-only) with a starting width. Only the
    // alias column is read-only.
    auto* grid = new TConfigGrid(
        data.pFIBDatabases(),
        {{{QStringLiteral("REFRESH_DATA"), QObject::tr("Refresh")}, refreshWidth},
         {{QStringLiteral("ALIAS_NAME"), QObject::tr("Database Alias"), true}, aliasWidth}},
        parent);
    grid->setObjectName(QStringLiteral("cxGridDatabases"));
    // Sorting stays off so rows keep the cursor's order. With auto widths on, the given widths act
    // as proportions of the grid's width.
    grid->SetUserSorting(false);
    grid->SetAutoWidths(true);
    // A tick is stored as soon as it is made; nothing waits for the row to be left.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

TParamsPane MakeParamsPane(TApplicationData& data, bool withUpdate, QWidget* parent) {
    TParamsPane pane;
    pane.pane = new QWidget(parent);
    pane.pane->setObjectName(QStringLiteral("ParamsPane"));
    auto* layout = new QVBoxLayout(pane.pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    pane.grid =
        new TConfigGrid(data.pFIBParams(),
                        {{{QStringLiteral("PARAM_NAME"), QObject::tr("Param Name"), true}, 140},
                         {{QStringLiteral("PARAM_VALUE"), QObject::tr("Value")}, 77}},
                        pane.pane);
    pane.grid->setObjectName(QStringLiteral("cxGridParams"));
    pane.grid->SetUserSorting(false);
    pane.grid->SetAutoWidths(true);
    // Stretch factor 1 gives the grid all spare height, with the navigator below at its natural
    // size.
    layout->addWidget(pane.grid, 1);

    using enum TNavigatorButton;
    // There is no insert button, because parameter rows come from the query's SQL text rather than
    // from the user.
    std::vector<TNavigatorButton> buttons{nbFirst, nbPriorPage, nbPrior, nbNext,  nbNextPage,
                                          nbLast,  nbDelete,    nbPost,  nbCancel};
    if (withUpdate)
        buttons.push_back(nbRefresh);
    pane.navigator = new TConfigNavigator(*pane.grid, buttons, pane.pane);
    if (withUpdate) {
        pane.navigator->Button(nbRefresh)->setToolTip(QObject::tr("Update Params List"));
        // The lambda captures data by reference, so the application data must outlive the
        // navigator.
        pane.navigator->OnRefresh = [&data] {
            TConfigCursor& params = data.pFIBParams();
            // Pending edits are posted first so typed values are stored before the rows are
            // synced. If the post throws, the list is neither synced nor reloaded.
            params.Post();
            data.SyncQueryParams();
            // Closing and reopening reloads every row, and the observer reset refreshes the grid.
            params.Close();
            params.Open();
        };
    }
    layout->addWidget(pane.navigator);
    return pane;
}

TOkCancelRow MakeOkCancelRow(QDialog* dialog) {
    TOkCancelRow row;
    // The layout has no parent; it belongs to whatever layout the caller adds it to.
    row.layout = new QHBoxLayout;
    // The leading stretch pushes both buttons to the right edge.
    row.layout->addStretch(1);
    row.ok = new QPushButton(QDialog::tr("&Ok"), dialog);
    row.ok->setObjectName(QStringLiteral("btnOk"));
    row.ok->setDefault(true);
    row.cancel = new QPushButton(QDialog::tr("&Cancel"), dialog);
    row.cancel->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(row.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(row.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row.layout->addWidget(row.ok);
    row.layout->addWidget(row.cancel);
    return row;
}

} // namespace orv::config::ui
