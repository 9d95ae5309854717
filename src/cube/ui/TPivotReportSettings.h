#pragma once

#include <QFont>
#include <QPageLayout>
#include <QString>

namespace orv::cube::ui {

// How a printed pivot looks: what the report design dialog edits and page setup changes.
// Kept for the whole run by the main window, never saved with a cube.
struct TPivotReportSettings {
    QString title;               // on every page, in the header band above the margin
    bool filterArea = true;      // a line naming the filter fields over the grid
    bool fieldHeaders = true;    // the caption line: row field and data field captions
    bool totals = true;          // total, custom total and grand total rows and columns
    bool fitToPageWidth = false; // shrink so that every column fits across one page
    QFont font;
    QPageLayout pageLayout;
    double headerDistanceMm = 6.35; // from the page's top edge to the header band
    double footerDistanceMm = 6.35; // from the page's bottom edge to the footer band

    // Letter portrait, 12.7 mm margins, title "Orvalon", Arial 13 pixels.
    static TPivotReportSettings Defaults();
};

} // namespace orv::cube::ui
