#pragma once

#include "cube/ui/TPivotReportSettings.h"
#include "pivot/TPivotFlatGrid.h"

#include <QFont>
#include <QSizeF>
#include <QString>
#include <memory>
#include <string>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace orv::cube::ui {

// The pivot laid out on pages: the flattened grid cut into bands of rows and of columns that
// fit the page, the column headers (and caption line) repeated at the top of every page and
// the row headers at the left of every band. Pages go down the rows first, then across.
//
// Laying out reads the result's axes once; a page reads only its own lines, so the first
// page of a large pivot is as quick as any other. Units are 1/96 inch, the screen's pixel, so
// field widths mean on paper what they mean in the grid.
class TPivotReport {
public:
    static constexpr double kUnitsPerInch = 96.0;

    // `result` may be null (no cube): one page with the title. `filterText` is what the filter
    // area line shows (empty: no line).
    TPivotReport(std::shared_ptr<const pivot::TPivotResult> result, QString filterText,
                 TPivotReportSettings settings);

    const TPivotReportSettings& Settings() const { return settings_; }
    int PageCount() const { return static_cast<int>(rowBands_.size() * columnBands_.size()); }
    // The whole sheet, in units.
    QSizeF PageSize() const;
    // Paints one page (0-based) with the painter's origin at the sheet's top-left corner and
    // one painter unit per report unit.
    void PaintPage(QPainter& painter, int page) const;
    // Paints pages [first, last] (0-based, clamped) onto a printer or PDF writer, giving it
    // the report's page size and margins first. False when the device could not be painted on.
    bool Print(QPagedPaintDevice& device, int first = 0, int last = -1) const;

private:
    struct TBand {
        std::size_t first = 0; // index into rows_ or columns_
        std::size_t count = 0;
    };

    void LayOut();
    // Widens the value columns to their widest printed figure, so that none is cut.
    void FitColumnsToFigures();
    void PaintGrid(QPainter& painter, const TBand& rowBand, const TBand& columnBand) const;

    std::shared_ptr<const pivot::TPivotResult> result_;
    pivot::TPivotFlatGrid grid_;
    QString filterText_;
    TPivotReportSettings settings_;
    QFont font_, boldFont_;
    double rowHeight_ = 20;
    double scale_ = 1;                     // below 1 when fitting to the page width
    std::vector<std::size_t> headerLines_; // grid lines repeated on every page
    std::vector<std::size_t> rows_;        // body grid lines printed
    std::size_t headerColumnCount_ = 0;    // row header columns, repeated on every band
    std::vector<std::size_t> columns_;     // value grid columns printed
    std::vector<double> widths_;           // per grid column, in units
    std::vector<TBand> rowBands_, columnBands_;
};

// The filter area line: the filter fields' captions, each filtered one with the number of values
// it keeps. Empty when the filter area holds no field.
QString PivotFilterText(const pivot::TPivotDefinition& definition);

// Writes the report as a PDF file to `path` exactly, complete or not at all (a temporary file
// renamed at the end). Needs a QGuiApplication. Throws TPivotExportError.
void WritePivotPdf(const TPivotReport& report, const std::string& path);

} // namespace orv::cube::ui
