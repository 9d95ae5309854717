#pragma once
// The grids the query selection and refresh dialogs share: the databases to load from and
// the parameter values of the current query.

#include "config/ui/TConfigGrid.h"
#include "config/ui/TConfigNavigator.h"

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace orv::config {
class TApplicationData;
}

namespace orv::config::ui {

// The "Refresh" flags and aliases of the source databases; only the flags can be changed.
TConfigGrid* MakeRefreshDatabasesGrid(TApplicationData& data, int refreshWidth, int aliasWidth,
                                      QWidget* parent);

struct TParamsPane {
    QWidget* pane = nullptr; // grid and navigator, owned by the parent given
    TConfigGrid* grid = nullptr;
    TConfigNavigator* navigator = nullptr;
};

// The parameter rows of the current query with their values. `withUpdate` adds the
// navigator's refresh button, which brings the rows in line with the query's SQL text
// ("Update Params List") before reading them again.
TParamsPane MakeParamsPane(TApplicationData& data, bool withUpdate, QWidget* parent);

struct TOkCancelRow {
    QHBoxLayout* layout = nullptr; // for the caller to add to its own layout
    QPushButton* ok = nullptr;     // owned by the dialog
    QPushButton* cancel = nullptr;
};

// "&Ok" (the default button, accepts) and "&Cancel" (rejects), right-aligned.
TOkCancelRow MakeOkCancelRow(QDialog* dialog);

} // namespace orv::config::ui
