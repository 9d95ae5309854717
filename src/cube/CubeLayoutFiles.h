#pragma once

#include "pivot/TPivotDefinition.h"

#include <optional>
#include <string>
#include <string_view>

namespace orv::cube {

class TCubeDocument;

// A cube is four files of one name: the data and the three companions that make a layout.
inline constexpr std::string_view kCubeDataExt = ".ovq";
inline constexpr std::string_view kLayoutExt = ".ovc";
inline constexpr std::string_view kCustomTotalsExt = ".ovd";
inline constexpr std::string_view kSettingsExt = ".ove";

// The text after the last point of the file name part is replaced by `extension` (which
// starts with its point); a name without a point gets it appended. Folders are left alone,
// points in them included.
std::string ChangeFileExt(std::string_view path, std::string_view extension);

// The row of the settings file: the bottom panel's sort and top-value choices, where totals
// stand and the eleven view switches.
struct TCubeSettings {
    std::string sortField;   // caption chosen in "Sort the"; empty: none (stored as NULL)
    std::string sortByField; // caption chosen in "field by"; empty: none
    int showOnlyXXValues = 0;
    bool showRemainingAsOthers = true;
    int totalsLocation = 0;    // 0 far, 1 near; any other stored value changes nothing
    pivot::TPivotOptions view; // the eleven Show switches (its totalsLocation is not used)
    bool operator==(const TCubeSettings&) const = default;
};

// Each Show column of the settings table and the view option it stores.
struct TCubeViewSwitch {
    const char* column;
    bool pivot::TPivotOptions::*option;
};
inline constexpr TCubeViewSwitch kCubeViewSwitches[] = {
    {"ShowColumnTotals", &pivot::TPivotOptions::showColumnTotals},
    {"ShowRowTotals", &pivot::TPivotOptions::showRowTotals},
    {"ShowColumnGrandTotals", &pivot::TPivotOptions::showColumnGrandTotals},
    {"ShowRowGrandTotals", &pivot::TPivotOptions::showRowGrandTotals},
    {"ShowTotalsForSingleValues", &pivot::TPivotOptions::showTotalsForSingleValues},
    {"ShowGrandTotalsForSingleValues", &pivot::TPivotOptions::showGrandTotalsForSingleValues},
    {"ShowColumnFields", &pivot::TPivotOptions::showColumnFields},
    {"ShowDataFields", &pivot::TPivotOptions::showDataFields},
    {"ShowFilterFields", &pivot::TPivotOptions::showFilterFields},
    {"ShowFilterSeparator", &pivot::TPivotOptions::showFilterSeparator},
    {"ShowRowFields", &pivot::TPivotOptions::showRowFields},
};

// Writes a layout: the layout table captured from the document's fields to `layoutPath`,
// every custom total to its ".ovd" and the settings to its ".ove". Each file is written
// under a temporary name and replaces the old one only when complete.
void SaveLayout(TCubeDocument& document, const std::string& layoutPath,
                const TCubeSettings& settings);
// Empties the settings table, inserts the one row of `settings` and writes it to the
// layout's ".ove".
void SaveCubeSettings(TCubeDocument& document, const std::string& layoutPath,
                      const TCubeSettings& settings);

// Applies the layout's fields to the document: nothing when `layoutPath` does not exist
// (false). Otherwise all three files are read and checked first, so that a file that is not
// part of a layout changes nothing (the error names it); then the pivot fields are reset,
// the layout and custom-totals tables loaded (without a ".ovd" the custom totals are
// emptied: those of another cube must not stick to fields of the same name), and each field
// with a layout row takes its visibility, area, position, width, summary kind, display
// format and custom totals. Within an area the fields stand in the order of their stored
// positions (ties in field order). The settings file is left to ApplyCubeSettings.
bool ApplyLayoutFields(TCubeDocument& document, const std::string& layoutPath);

// The first row of the layout's ".ove"; none when the file is missing, empty or has no row.
// Raises the load's error, or the not-a-layout error, for a file that cannot be read.
std::optional<TCubeSettings> LoadCubeSettings(TCubeDocument& document,
                                              const std::string& layoutPath);

// What the window's bottom panel and toggle commands do with stored settings, for a
// definition without a window: the sort field (a row or column field, chosen by caption,
// letter case ignored) takes the sort-by field (a data field, the same way), the top count
// and the "Others" switch; the totals location and view switches go to the options.
void ApplyCubeSettings(pivot::TPivotDefinition& definition, const TCubeSettings& settings);

// The pivot field whose caption equals `caption`, letter case ignored, the first in field
// order; null if none does.
pivot::TPivotField* FindFieldByCaption(pivot::TPivotDefinition& definition,
                                       std::string_view caption);
const pivot::TPivotField* FindFieldByCaption(const pivot::TPivotDefinition& definition,
                                             std::string_view caption);

} // namespace orv::cube
