#pragma once

#include "cube/ui/TPivotReportSettings.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orv::cube::ui {

// The report design dialog: title, which parts of the pivot are printed, font, fitting to
// the page width and orientation. Works on a copy; the caller takes Settings() after OK.
class TFReportDesign : public QDialog {
    Q_OBJECT
public:
    explicit TFReportDesign(const TPivotReportSettings& settings, QWidget* parent = nullptr);

    // The settings as the controls show them.
    TPivotReportSettings Settings() const;

    QLineEdit* edtTitle = nullptr;          // child
    QCheckBox* cbxFilterArea = nullptr;     // child
    QCheckBox* cbxFieldHeaders = nullptr;   // child
    QCheckBox* cbxTotals = nullptr;         // child
    QPushButton* btnFont = nullptr;         // child
    QCheckBox* cbxFitToPageWidth = nullptr; // child
    QRadioButton* rbPortrait = nullptr;     // child
    QRadioButton* rbLandscape = nullptr;    // child

private:
    void btnFontClick();
    void ShowFont();

    TPivotReportSettings settings_;
};

} // namespace orv::cube::ui
