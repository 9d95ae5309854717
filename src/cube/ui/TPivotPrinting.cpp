/*
 * Runs the printing commands for one window. Print and Preview lay out a fresh TPivotReport from
 * the source with the stored settings. All of them share one high-resolution QPrinter. The stored
 * page layout is pushed into the printer before the print and page setup dialogs. It is copied
 * back only by an accepted page setup, so changes made in the print dialog do not reach the
 * settings.
 */
#include "cube/ui/TPivotPrinting.h"

#include "cube/export/PivotExport.h"
#include "cube/ui/TFPrintPreview.h"
#include "cube/ui/TFReportDesign.h"
#include "cube/ui/TWaitCursor.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace orv::cube::ui {

// The wait cursor stays for the whole print. A false return from Print becomes an error naming the
// output file, or the printer when printing to no file.
void PrintPivotReport(const TPivotReport& report, QPrinter& printer, int first, int last) {
    TWaitCursor wait;
    printer.setDocName(report.Settings().title);
    printer.setCreator(QStringLiteral("Orvalon"));
    if (!report.Print(printer, first, last))
        throw TPivotExportError("Cannot print on " +
                                (printer.outputFileName().isEmpty()
                                     ? printer.printerName().toStdString()
                                     : printer.outputFileName().toStdString()));
}

TPivotPrinting::TPivotPrinting(QWidget* parent, TReportSource source)
    : QObject(parent), parentWidget_(parent), source_(std::move(source)),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    // The printer starts with the default layout from settings_.
    printer_->setPageLayout(settings_.pageLayout);
}

TPivotPrinting::~TPivotPrinting() = default;

TPivotReport TPivotPrinting::MakeReport() const {
    TWaitCursor wait;
    // The source is called on every command, so each report reflects the grid as it is at that
    // moment.
    TReportInput input = source_();
    return TPivotReport(std::move(input.result), std::move(input.filterText), settings_);
}

void TPivotPrinting::Print() {
    const TPivotReport report = MakeReport();
    // The stored layout is reapplied, undoing whatever an earlier print dialog left in the
    // printer.
    printer_->setPageLayout(settings_.pageLayout);
    QPrintDialog dialog(printer_.get(), parentWidget_);
    dialog.setMinMax(1, report.PageCount());
    dialog.setFromTo(1, report.PageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The defaults 0 and -1 print every page; an explicit range is converted from the dialog's
    // 1-based numbers to 0-based.
    int first = 0, last = -1;
    if (printer_->printRange() == QPrinter::PageRange) {
        first = printer_->fromPage() - 1;
        last = printer_->toPage() - 1;
    }
    PrintPivotReport(report, *printer_, first, last);
}

void TPivotPrinting::Preview() {
    // The preview shares the printer, so printing from it uses the same printer choices.
    TFPrintPreview preview(MakeReport(), *printer_, parentWidget_);
    preview.exec();
}

void TPivotPrinting::PageSetup() {
    printer_->setPageLayout(settings_.pageLayout);
    QPageSetupDialog dialog(printer_.get(), parentWidget_);
    // The layout is copied back only on OK, so cancelling leaves settings_ untouched.
    if (dialog.exec() == QDialog::Accepted)
        settings_.pageLayout = printer_->pageLayout();
}

void TPivotPrinting::Customize() {
    TFReportDesign dialog(settings_, parentWidget_);
    if (dialog.exec() == QDialog::Accepted)
        settings_ = dialog.Settings();
}

} // namespace orv::cube::ui
