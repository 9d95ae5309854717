#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace orv::qb::ui {

class TQBLink;

// The link properties dialog: the join type of the link's pair of windows (two check
// boxes: all rows of the first table, of the second) and the comparison of the link.
// One per canvas; OK writes both to the canvas and to the model.
class TfmLinkProp : public QDialog {
    Q_OBJECT
public:
    explicit TfmLinkProp(QWidget* parent);

    // The comparison operators offered; any other text may be typed.
    void SetOperators(const QStringList& operators);
    // Whether both check boxes may be ticked at once (a full outer join).
    void SetFullOuterAllowed(bool allowed) { FFullOuterAllowed = allowed; }
    // Fills the dialog from link and shows it; after OK applies it. "Invalid link" without
    // a link. Returns the dialog's result.
    int Execute(TQBLink* link);

    QLabel* laCaption = nullptr;
    QLabel* laLeftField = nullptr;
    QLabel* laRightField = nullptr;
    QComboBox* cbConditions = nullptr;
    QCheckBox* chLeftOuter = nullptr;
    QCheckBox* chRightOuter = nullptr;
    QPushButton* buOK = nullptr;
    QPushButton* buCancel = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillFrom(const TQBLink& link);
    void Apply(TQBLink& link);
    void LayOut();
    void chLeftOuterClick(bool checked);
    void chRightOuterClick(bool checked);

    bool FFullOuterAllowed = true;
    int FMinimumWidth = 360;
};

} // namespace orv::qb::ui
