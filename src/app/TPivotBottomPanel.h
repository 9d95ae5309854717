#pragma once
// The settings panel under the pivot grid: sorts the groups of one row or column field by
// the summary of a data field and keeps the top N of them, the rest as "Others".
//
// The panel edits one field at a time, the one chosen in "Sort the"; every field keeps its
// own sort and top-value settings, so choosing another field shows that field's. The two
// lists follow the fields' areas (not their visibility): "Sort the" lists the row and column
// fields, "field by" the data fields, each by caption.

#include "cube/CubeLayoutFiles.h"

#include <QFrame>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace orv::pivot {
struct TPivotField;
}
namespace orv::pivotgrid {
class TPivotGrid;
}

namespace orv::app {

class TPivotBottomPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 57;

    // `grid` outlives the panel (both are children of the main window's central area).
    TPivotBottomPanel(orv::pivotgrid::TPivotGrid& grid, QWidget* parent = nullptr);

    // Number of different values of a column, the limit of the top count; 0 when unknown.
    std::function<std::size_t(const std::string& columnName)> DistinctValueCount;

    // Puts two buttons at the panel's right edge, one above the other.
    void AddCommandButtons(QPushButton* upper, QPushButton* lower);

    // The pivot field whose caption equals the text of "Sort the", letter case ignored, the
    // first in field order; null when nothing matches (nothing selected). Valid until the
    // grid's definition changes.
    const orv::pivot::TPivotField* GetSortField() const;
    // Both lists anew from the fields' areas, in field order; nothing selected afterwards.
    void FillSortCombos();
    // Both lists empty (the fields were made anew or dropped).
    void ClearSortCombos();
    // The bookkeeping after the user moved a field (the grid's FieldPosChanged).
    void DBPivotGridFieldPosChanged(const QString& columnName);
    // Enabled states: each list when it has items; the top count and the "Others" box when
    // both lists have a selection. `allowed` false disables all (a load is running).
    void UpdateControlStates(bool allowed = true);

    // The panel's part of the stored settings.
    void StoreSettings(orv::cube::TCubeSettings& settings) const;
    // Selects the stored fields and sets the top count and the "Others" box, through the
    // controls' own change handlers, so the chosen field takes them.
    void ApplySettings(const orv::cube::TCubeSettings& settings);

    QStringList SortFieldItems() const;
    QStringList SortByFieldItems() const;

    // The controls (children).
    QToolButton* SpeedButton1 = nullptr;
    QLabel* lbSortThe = nullptr;
    QComboBox* cbxSortField = nullptr;
    QLabel* lbSortBy = nullptr;
    QComboBox* cbxSortByField = nullptr;
    QLabel* lbShowTop = nullptr;
    QSpinBox* speTopCount = nullptr;
    QLabel* lbValues = nullptr;
    QCheckBox* cbxTopValuesShowOthers = nullptr;

    // True while the controls are filled from a field: their change handlers then do not
    // write back.
    bool SyncingSortControls = false;

private:
    void SpeedButton1Click();
    void cbxSortFieldPropertiesChange();
    void cbxSortByFieldPropertiesChange();
    void cbxSortByFieldPropertiesCloseUp();
    void speTopCountPropertiesChange();
    void cbxTopValuesShowOthersPropertiesChange();

    // Edits the sort field (if any) in the grid; an engine failure goes to the error box.
    void EditSortField(const std::function<void(orv::pivot::TPivotField&)>& edit);
    // Selects the item equal to `text` (letter case ignored), none without one; the
    // selection's change handler runs when the selection changed.
    static void SelectItem(QComboBox& combo, const QString& text);
    // Adds or removes an item without touching the selection, which stays on its text.
    static void AddItemOnce(QComboBox& combo, const QString& text);
    static void RemoveItem(QComboBox& combo, const QString& text);

    orv::pivotgrid::TPivotGrid& FGrid;
    QGridLayout* FLayout = nullptr;
};

} // namespace orv::app
