/*
 * Keeps, per column, the widest measured figure text. For each format and weight it first asks
 * FittingMagnitude for the largest magnitude whose text surely fits the column's room, and formats
 * and measures only values above it.
 */
#include "cube/export/PivotFigureWidths.h"

#include <algorithm>
#include <cmath>

namespace orv::cube {

TPivotFigureWidths::TPivotFigureWidths(std::size_t columns, pivot::TPivotNumberSymbols symbols,
                                       TMeasure measure)
    : symbols_(std::move(symbols)), measure_(std::move(measure)), columns_(columns) {}

void TPivotFigureWidths::Add(std::size_t column, double room, double value,
                             const pivot::TPivotDisplayFormat& format, bool bold) {
    TColumn& c = columns_[column];
    auto fit = std::find_if(c.fitting.begin(), c.fitting.end(), [&](const TFitting& f) {
        return f.format == &format && f.bold == bold;
    });
    // Computed once per format address and weight in a column, measuring with widest digits so the
    // bound holds whatever the digits. The room given with that first figure serves for the rest.
    if (fit == c.fitting.end()) {
        const double magnitude =
            pivot::FittingMagnitude(format, symbols_, [&](const std::string& text) {
                return measure_(text, bold, true) <= room;
            });
        fit = c.fitting.insert(c.fitting.end(), {&format, bold, magnitude});
    }
    if (std::fabs(value) <= fit->magnitude)
        return;
    std::string text = format.Format(value, symbols_);
    const double width = measure_(text, bold, false);
    // Only a strictly wider text replaces the kept one, so among equal widths the first figure's
    // text stays.
    if (width > c.width) {
        c.width = width;
        c.text = std::move(text);
        c.bold = bold;
    }
}

} // namespace orv::cube
