#pragma once

#include "cube/ui/TPivotReport.h"

#include <QObject>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace orv::cube::ui {

// Print, preview, page setup and report design of the pivot, for one window. Keeps the
// printer and the report settings for the whole run; every command lays the report out
// afresh from what `source` gives, so it always shows the grid as it is now.
class TPivotPrinting : public QObject {
    Q_OBJECT
public:
    // The pivot to print: the result (null: nothing loaded) and the filter line's text.
    struct TReportInput {
        std::shared_ptr<const pivot::TPivotResult> result;
        QString filterText;
    };
    using TReportSource = std::function<TReportInput()>;

    // `parent` owns this object and is the parent of its dialogs.
    TPivotPrinting(QWidget* parent, TReportSource source);
    ~TPivotPrinting() override;

    TPivotReportSettings& Settings() { return settings_; }
    QPrinter& Printer() { return *printer_; }
    TPivotReport MakeReport() const;

    // Each runs its dialog modally; cancelling changes nothing. Print and Preview throw
    // TPivotExportError when the printer cannot be painted on.
    void Print();
    void Preview();
    void PageSetup();
    void Customize();

private:
    QWidget* parentWidget_;
    TReportSource source_;
    TPivotReportSettings settings_ = TPivotReportSettings::Defaults();
    std::unique_ptr<QPrinter> printer_;
};

// Prints pages [first, last] (0-based) of `report` on `printer`. Throws TPivotExportError.
void PrintPivotReport(const TPivotReport& report, QPrinter& printer, int first = 0, int last = -1);

} // namespace orv::cube::ui
