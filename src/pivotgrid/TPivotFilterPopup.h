#pragma once

#include "pivotgrid/TPivotFilterValuesModel.h"

#include <QFrame>

class QLineEdit;
class QListView;
class QPushButton;

namespace orv::pivotgrid {

// The value filter of one field: a search box, the checklist of the field's values, "Select
// All" and "Select None" for the listed values, and OK / Cancel. It closes itself on
// either button, on Escape and on a click outside; only OK reports the check marks.
class TPivotFilterPopup : public QFrame {
    Q_OBJECT
public:
    explicit TPivotFilterPopup(QWidget* parent = nullptr);

    void SetValues(std::vector<TPivotFieldValue> values);
    TPivotFilterValuesModel& Model() { return *model_; }
    // Opens below `anchor` (global coordinates), kept on the anchor's screen.
    void PopupAt(const QRect& anchor);

    QLineEdit* SearchBox() const { return search_; }
    QListView* List() const { return list_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* SelectAllButton() const { return selectAll_; }
    QPushButton* SelectNoneButton() const { return selectNone_; }

Q_SIGNALS:
    // OK was pressed; the model's ShownValues() is the new filter.
    void Accepted();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TPivotFilterValuesModel* model_;
    QLineEdit* search_;
    QListView* list_;
    QPushButton* selectAll_;
    QPushButton* selectNone_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace orv::pivotgrid
