#pragma once

#include "cube/ui/TPivotReport.h"

#include <QDialog>
#include <QImage>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace orv::cube::ui {

// The modal print preview: one page at a time, painted when it is shown, so a report of
// thousands of pages opens as fast as one of a single page.
class TFPrintPreview : public QDialog {
    Q_OBJECT
public:
    enum TZoom { pzWholePage, pzPageWidth, pzActualSize };

    // `printer` is used by the Print button; it outlives the dialog.
    TFPrintPreview(TPivotReport report, QPrinter& printer, QWidget* parent = nullptr);

    const TPivotReport& Report() const { return report_; }
    int CurrentPage() const { return page_; } // 0-based
    void SetPage(int page);
    void SetZoom(TZoom zoom);
    // The current page as painted at `zoom` pixels per report unit, on white.
    QImage PageImage(int page, double zoom) const;

    QToolButton* btnFirst = nullptr;    // child
    QToolButton* btnPrevious = nullptr; // child
    QSpinBox* spePage = nullptr;        // child
    QLabel* lbPageCount = nullptr;      // child
    QToolButton* btnNext = nullptr;     // child
    QToolButton* btnLast = nullptr;     // child
    QComboBox* cbxZoom = nullptr;       // child
    QToolButton* btnPrint = nullptr;    // child
    QToolButton* btnClose = nullptr;    // child
    QScrollArea* sbxPage = nullptr;     // child
    QLabel* imgPage = nullptr;          // child, inside sbxPage

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPage();
    double ZoomFactor() const;
    void btnPrintClick();

    TPivotReport report_;
    QPrinter& printer_;
    int page_ = 0;
};

} // namespace orv::cube::ui
