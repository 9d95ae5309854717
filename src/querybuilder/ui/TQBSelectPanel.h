#pragma once

#include <QWidget>

class QCheckBox;

namespace orv::qb {
class TQBSelectParser;
}

namespace orv::qb::ui {

class TQBSelectGrid;

// The "Selection" tab: the selection grid and the DISTINCT switch "Select only unique
// records". The switch writes the model at once; the grid reports its edits (see
// TQBSelectGrid).
class TQBSelectPanel : public QWidget {
    Q_OBJECT
public:
    // Raises "Invalid parent for selection grid" without a parent widget.
    explicit TQBSelectPanel(QWidget* parent);

    void SetParser(TQBSelectParser* parser);
    TQBSelectGrid& Grid() const { return *FGrid; }
    QCheckBox& UniqueBox() const { return *FUniqueBox; }

    // An empty grid and an unchecked switch; the model is left alone.
    void Clear();
    // One row per output field in output order (procedure arguments and blank fields left
    // out), the switch from the model.
    void RefreshFromModel();
    // Each "old." in the Source column becomes "new.".
    void RenameTable(const std::string& oldKey, const std::string& newKey);

private:
    void UniqueBoxClicked(bool checked);

    TQBSelectParser* FParser = nullptr;
    TQBSelectGrid* FGrid = nullptr;
    QCheckBox* FUniqueBox = nullptr;
};

} // namespace orv::qb::ui
