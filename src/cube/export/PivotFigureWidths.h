#pragma once

#include "pivot/TPivotDisplayFormat.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace orv::cube {

// The widest figure of each column of a laid-out pivot, in a measure the writer gives (pixels
// of a font for the printed report, characters for a spreadsheet), so that a writer can make
// every column wide enough for all its figures. A figure whose format bounds its text within
// the room its column already has (pivot::FittingMagnitude) is not written to be measured,
// so that large pivots whose figures fit cost a look at each value only.
class TPivotFigureWidths {
public:
    // The width of a figure's text, bold or not; with `widestDigits`, every digit counts as
    // the widest digit.
    using TMeasure = std::function<double(const std::string& text, bool bold, bool widestDigits)>;

    TPivotFigureWidths(std::size_t columns, pivot::TPivotNumberSymbols symbols, TMeasure measure);

    // Takes in a figure of `column`, which has `room` for it (the same for every figure of a
    // column).
    void Add(std::size_t column, double room, double value,
             const pivot::TPivotDisplayFormat& format, bool bold);

    // The widest of a column's figures that were measured (those known to fit were not): its
    // width (0 for none), its text and whether it is bold.
    double Width(std::size_t column) const { return columns_[column].width; }
    const std::string& Text(std::size_t column) const { return columns_[column].text; }
    bool Bold(std::size_t column) const { return columns_[column].bold; }

private:
    struct TFitting {
        const pivot::TPivotDisplayFormat* format;
        bool bold;
        double magnitude;
    };
    struct TColumn {
        std::vector<TFitting> fitting; // one per format and weight met
        double width = 0;
        std::string text;
        bool bold = false;
    };

    pivot::TPivotNumberSymbols symbols_;
    TMeasure measure_;
    std::vector<TColumn> columns_;
};

} // namespace orv::cube
