/*
 * Saves the cube's layout, custom-totals and settings tables to a layout path and to two sibling
 * files that share its base name, and reads them back. Applying first checks each companion that
 * is present in a scratch table. It then loads them into the document's tables, merges each layout
 * row and its custom totals into a copy of the pivot definition by column name, renumbers area
 * positions and sets the definition. Settings are loaded separately. They are applied to a
 * definition by finding the sort and sort-by fields by caption among the row/column fields and the
 * data fields.
 */
#include "cube/CubeLayoutFiles.h"

#include "cube/CubeSummaryText.h"
#include "cube/CubeTexts.h"
#include "cube/ECubeError.h"
#include "cube/TCubeDocument.h"

#include <QString>
#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

namespace orv::cube {

using memtable::TnbmtMemTable;
using pivot::TPivotArea;
using pivot::TPivotDefinition;
using pivot::TPivotField;

namespace {

// The columns each companion must have for its rows to be read.
constexpr const char* kLayoutColumns[] = {"FieldName", "Visible",     "Area",         "AreaIndex",
                                          "Width",     "SummaryType", "DisplayFormat"};
constexpr const char* kCustomTotalsColumns[] = {"FieldName", "ID", "DisplayFormat", "DisplayName",
                                                "SummaryType"};
constexpr const char* kSettingsColumns[] = {"SortField",
                                            "SortByField",
                                            "ShowOnlyXXValues",
                                            "ShowRemainingAsOthers",
                                            "TotalsLocation",
                                            "ShowColumnTotals",
                                            "ShowRowTotals",
                                            "ShowColumnGrandTotals",
                                            "ShowRowGrandTotals",
                                            "ShowTotalsForSingleValues",
                                            "ShowGrandTotalsForSingleValues",
                                            "ShowColumnFields",
                                            "ShowDataFields",
                                            "ShowFilterFields",
                                            "ShowFilterSeparator",
                                            "ShowRowFields"};

// The error_code overload makes a missing or unreadable path count as absent instead of throwing.
bool FileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// A file counts as empty only for a size of zero reported without an error; any failure gives
// false.
bool FileIsEmpty(const std::string& path) {
    std::error_code error;
    return std::filesystem::file_size(path, error) == 0 && !error;
}

// Reads a companion into a table of its own and checks that it has the columns its rows are
// read by; a data file or any other table chosen by mistake is refused before the cube
// changes.
template <std::size_t N>
void CheckCompanion(TCubeDocument& document, const std::string& path,
                    const char* const (&columns)[N]) {
    // The scratch table is discarded on return, so a failed check leaves the document's tables as
    // they were.
    TnbmtMemTable scratch;
    scratch.LoadThroughFormat(path, &document.StreamFormat());
    for (const char* column : columns)
        if (!scratch.FindField(column))
            throw ECubeError(NotALayoutFileText(path, column));
}

void LoadCompanion(TnbmtMemTable& table, TCubeDocument& document, const std::string& path) {
    // Cancel drops a pending edit. Controls are disabled during the reload and re-enabled on both
    // the normal and the exception path.
    table.Cancel();
    table.DisableControls();
    try {
        table.RemoveAllRecords();
        table.LoadThroughFormat(path, &document.StreamFormat());
    } catch (...) {
        table.EnableControls();
        throw;
    }
    table.EnableControls();
}

// Lifts the custom-totals table's master filter while its rows are walked.
class TUnfiltered {
public:
    // The previous filter state is saved here and restored by the destructor, so the filter
    // returns even if the walk throws.
    explicit TUnfiltered(TnbmtMemTable& table) : m_table(table), m_was(table.Filtered()) {
        m_table.SetFiltered(false);
    }
    ~TUnfiltered() { m_table.SetFiltered(m_was); }
    TUnfiltered(const TUnfiltered&) = delete;
    TUnfiltered& operator=(const TUnfiltered&) = delete;

private:
    TnbmtMemTable& m_table;
    bool m_was;
};

// The optional members stay empty when the stored value is null or out of range, so the field
// keeps its current area or width.
struct TLayoutRow {
    bool visible = false;
    std::optional<TPivotArea> area;
    int areaIndex = 0;
    std::optional<int> width;
    pivot::TPivotSummaryKind summaryKind = pivot::TPivotSummaryKind::pskCount;
    std::string displayFormat;
};

// The layout rows by FieldName; a name given twice keeps its first row, as a search does.
std::map<std::string, TLayoutRow> ReadLayoutRows(TnbmtMemTable& table) {
    std::map<std::string, TLayoutRow> rows;
    table.First();
    while (!table.Eof()) {
        TLayoutRow row;
        row.visible = table.FieldByName("Visible").AsBoolean();
        const memtable::TmtbField& area = table.FieldByName("Area");
        // Only 0 to 3 are accepted as an area; a null, negative or larger value leaves the area
        // unset.
        if (!area.IsNull() && area.AsInteger() >= 0 && area.AsInteger() <= 3)
            row.area = static_cast<TPivotArea>(area.AsInteger());
        // Negative positions are clamped to 0.
        row.areaIndex = std::max(0, table.FieldByName("AreaIndex").AsInteger());
        const memtable::TmtbField& width = table.FieldByName("Width");
        if (!width.IsNull())
            row.width = width.AsInteger();
        row.summaryKind = SummaryTypeFromText(table);
        row.displayFormat = table.FieldByName("DisplayFormat").AsString();
        // try_emplace ignores later rows with the same FieldName, so the first row wins.
        rows.try_emplace(table.FieldByName("FieldName").AsString(), std::move(row));
        table.Next();
    }
    return rows;
}

// Every custom total by FieldName, each field's in ID order.
std::map<std::string, std::vector<pivot::TPivotCustomTotal>>
ReadCustomTotals(TnbmtMemTable& table) {
    // Totals are first grouped with their IDs, then sorted by ID within each field. For example,
    // IDs 7, 3, 5 come out as 3, 5, 7, and equal IDs keep their table order.
    std::map<std::string, std::vector<std::pair<long long, pivot::TPivotCustomTotal>>> byField;
    {
        // The scope closes before the sort, so the filter is restored as soon as the walk ends.
        TUnfiltered all(table);
        table.First();
        while (!table.Eof()) {
            pivot::TPivotCustomTotal total;
            total.kind = SummaryTypeFromText(table);
            total.displayFormat = table.FieldByName("DisplayFormat").AsString();
            total.caption = table.FieldByName("DisplayName").AsString();
            byField[table.FieldByName("FieldName").AsString()].emplace_back(
                table.FieldByName("ID").AsLargeInt(), std::move(total));
            table.Next();
        }
    }
    std::map<std::string, std::vector<pivot::TPivotCustomTotal>> totals;
    for (auto& [name, list] : byField) {
        std::stable_sort(list.begin(), list.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        auto& out = totals[name];
        for (auto& item : list)
            out.push_back(std::move(item.second));
    }
    return totals;
}

// Fields of one area stand in the order of their positions; equal positions in field order.
void RenumberAreas(TPivotDefinition& definition) {
    // Each area is renumbered from 0 by a stable sort on the stored position. For example,
    // positions 5, 2, 5 in field order become 1, 0, 2.
    for (const TPivotArea area :
         {TPivotArea::pvaColumn, TPivotArea::pvaRow, TPivotArea::pvaFilter, TPivotArea::pvaData}) {
        std::vector<TPivotField*> members;
        for (TPivotField& field : definition.fields)
            if (field.area == area)
                members.push_back(&field);
        std::stable_sort(
            members.begin(), members.end(),
            [](const TPivotField* a, const TPivotField* b) { return a->areaIndex < b->areaIndex; });
        for (std::size_t i = 0; i < members.size(); ++i)
            members[i]->areaIndex = static_cast<int>(i);
    }
}

// Both sides are decoded as UTF-8 and compared with Qt's case-insensitive comparison, so letters
// beyond ASCII are folded too.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return QString::fromUtf8(a.data(), qsizetype(a.size()))
               .compare(QString::fromUtf8(b.data(), qsizetype(b.size())), Qt::CaseInsensitive) == 0;
}

bool InSortList(const TPivotField& field) {
    return field.area == TPivotArea::pvaRow || field.area == TPivotArea::pvaColumn;
}

// The item of a list equal to `caption` (letter case ignored), as a drop-down list selects it.
const TPivotField* FindListItem(const TPivotDefinition& definition, std::string_view caption,
                                bool sortList) {
    for (const TPivotField& field : definition.fields) {
        // With sortList set, only row and column fields are candidates, otherwise only data
        // fields; the first match in field order is returned.
        const bool listed = sortList ? InSortList(field) : field.area == TPivotArea::pvaData;
        if (listed && EqualIgnoringCase(field.DisplayCaption(), caption))
            return &field;
    }
    return nullptr;
}

} // namespace

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
    // Only '/' marks the start of the name, so a dot in a directory name is never taken for an
    // extension.
    const std::size_t nameStart = path.find_last_of('/') + 1; // npos + 1 == 0
    const std::size_t point = path.find_last_of('.');
    std::string result(path);
    // For example, "a.b/c" keeps its whole path before the extension is appended, while "a/c.x" is
    // cut to "a/c" first.
    if (point != std::string_view::npos && point >= nameStart)
        result.erase(point);
    result += extension;
    return result;
}

const TPivotField* FindFieldByCaption(const TPivotDefinition& definition,
                                      std::string_view caption) {
    for (const TPivotField& field : definition.fields)
        if (EqualIgnoringCase(field.DisplayCaption(), caption))
            return &field;
    return nullptr;
}

// The non-const overload reuses the const search and casts the result back, since the field
// belongs to a non-const definition.
TPivotField* FindFieldByCaption(TPivotDefinition& definition, std::string_view caption) {
    return const_cast<TPivotField*>(
        FindFieldByCaption(static_cast<const TPivotDefinition&>(definition), caption));
}

// --- saving ----------------------------------------------------------------------------

void SaveLayout(TCubeDocument& document, const std::string& layoutPath,
                const TCubeSettings& settings) {
    // CaptureLayout runs before the layout table is written. The custom totals and the settings go
    // to files named after the layout path with their own extensions.
    document.CaptureLayout();
    document.mtbMemTableFieldDef().SaveThroughFormat(layoutPath, &document.StreamFormat());
    document.mtbMemTableFieldDefCustomize().SaveThroughFormat(
        ChangeFileExt(layoutPath, kCustomTotalsExt), &document.StreamFormat());
    SaveCubeSettings(document, layoutPath, settings);
}

void SaveCubeSettings(TCubeDocument& document, const std::string& layoutPath,
                      const TCubeSettings& settings) {
    // The cube data table holds the settings as a single row: it is emptied, then one row is
    // inserted, filled and posted.
    TnbmtMemTable& table = document.mtbMemTableCubeData();
    table.Cancel();
    table.RemoveAllRecords();
    table.Insert();
    try {
        // An empty caption is left null rather than written as an empty string.
        if (!settings.sortField.empty())
            table.FieldByName("SortField").SetAsString(settings.sortField);
        if (!settings.sortByField.empty())
            table.FieldByName("SortByField").SetAsString(settings.sortByField);
        table.FieldByName("ShowOnlyXXValues").SetAsInteger(settings.showOnlyXXValues);
        table.FieldByName("ShowRemainingAsOthers").SetAsBoolean(settings.showRemainingAsOthers);
        table.FieldByName("TotalsLocation").SetAsInteger(settings.totalsLocation);
        // Each entry pairs a column name with a member pointer into the view options, so one loop
        // writes every view switch.
        for (const TCubeViewSwitch& view : kCubeViewSwitches)
            table.FieldByName(view.column).SetAsBoolean(settings.view.*view.option);
        table.Post();
    } catch (...) {
        table.Cancel();
        throw;
    }
    // This is reached only after a successful Post; when filling the row fails, the exception
    // propagates and nothing is written.
    table.SaveThroughFormat(ChangeFileExt(layoutPath, kSettingsExt), &document.StreamFormat());
}

// --- applying --------------------------------------------------------------------------

bool ApplyLayoutFields(TCubeDocument& document, const std::string& layoutPath) {
    // Without a layout file nothing is applied and the function returns false; the two other
    // companions are optional.
    if (!FileExists(layoutPath))
        return false;
    const std::string totalsPath = ChangeFileExt(layoutPath, kCustomTotalsExt);
    const std::string settingsPath = ChangeFileExt(layoutPath, kSettingsExt);
    const bool haveTotals = FileExists(totalsPath);
    CheckCompanion(document, layoutPath, kLayoutColumns);
    if (haveTotals)
        CheckCompanion(document, totalsPath, kCustomTotalsColumns);
    // A settings file of zero bytes is not checked here, just as LoadCubeSettings ignores it.
    if (FileExists(settingsPath) && !FileIsEmpty(settingsPath))
        CheckCompanion(document, settingsPath, kSettingsColumns);

    // The document starts changing here. A field without a layout row keeps whatever the reset
    // left it.
    document.ResetPivotFields();
    TnbmtMemTable& layout = document.mtbMemTableFieldDef();
    TnbmtMemTable& customize = document.mtbMemTableFieldDefCustomize();
    LoadCompanion(layout, document, layoutPath);
    if (haveTotals) {
        LoadCompanion(customize, document, totalsPath);
    } else {
        customize.Cancel();
        customize.RemoveAllRecords();
    }

    const auto rows = ReadLayoutRows(layout);
    const auto totals = ReadCustomTotals(customize);
    TPivotDefinition definition = document.Definition();
    for (TPivotField& field : definition.fields) {
        // Rows are matched by exact column name, unlike the caption lookups elsewhere.
        const auto row = rows.find(field.columnName);
        if (row == rows.end())
            continue;
        const TLayoutRow& stored = row->second;
        field.visible = stored.visible;
        if (stored.area)
            field.area = *stored.area;
        field.areaIndex = stored.areaIndex;
        if (stored.width)
            field.width = *stored.width;
        field.summaryKind = stored.summaryKind;
        field.displayFormat = stored.displayFormat;
        // Only a non-empty list switches the field to custom-only totals; otherwise its totals
        // display is left as the reset made it.
        if (const auto custom = totals.find(field.columnName);
            custom != totals.end() && !custom->second.empty()) {
            field.customTotals = custom->second;
            field.totalsDisplay = pivot::TPivotTotalsDisplay::ptdCustomOnly;
        }
    }
    RenumberAreas(definition);
    document.SetDefinition(std::move(definition));
    // The detail follows the first layout row again, as after any load.
    layout.First();
    // The custom-totals table is refreshed only when it is open.
    if (customize.Active())
        customize.Refresh();
    return true;
}

std::optional<TCubeSettings> LoadCubeSettings(TCubeDocument& document,
                                              const std::string& layoutPath) {
    const std::string path = ChangeFileExt(layoutPath, kSettingsExt);
    // A missing or zero-byte settings file gives nullopt, and so does a file that has no rows.
    if (!FileExists(path) || FileIsEmpty(path))
        return std::nullopt;
    CheckCompanion(document, path, kSettingsColumns);
    TnbmtMemTable& table = document.mtbMemTableCubeData();
    LoadCompanion(table, document, path);
    table.First();
    if (table.Eof())
        return std::nullopt;
    TCubeSettings settings;
    settings.sortField = table.FieldByName("SortField").AsString();
    settings.sortByField = table.FieldByName("SortByField").AsString();
    settings.showOnlyXXValues = table.FieldByName("ShowOnlyXXValues").AsInteger();
    settings.showRemainingAsOthers = table.FieldByName("ShowRemainingAsOthers").AsBoolean();
    const memtable::TmtbField& location = table.FieldByName("TotalsLocation");
    // A null location becomes -1, which ApplyCubeSettings ignores, since it applies only 0 and 1.
    settings.totalsLocation = location.IsNull() ? -1 : location.AsInteger();
    for (const TCubeViewSwitch& view : kCubeViewSwitches)
        settings.view.*view.option = table.FieldByName(view.column).AsBoolean();
    return settings;
}

void ApplyCubeSettings(TPivotDefinition& definition, const TCubeSettings& settings) {
    TPivotField* sortField = nullptr;
    if (!settings.sortField.empty())
        if (const TPivotField* item = FindListItem(definition, settings.sortField, true))
            sortField = FindFieldByCaption(definition, item->DisplayCaption());
    if (sortField) {
        if (!settings.sortByField.empty())
            if (const TPivotField* item = FindListItem(definition, settings.sortByField, false))
                sortField->sortBySummaryField =
                    FindFieldByCaption(definition, item->DisplayCaption())->columnName;
        // A negative count is clamped to 0.
        sortField->topValueCount = std::max(0, settings.showOnlyXXValues);
        sortField->showOthers = settings.showRemainingAsOthers;
    }
    // Any other value, including -1 for a null location, leaves the definition's totals location
    // unchanged.
    if (settings.totalsLocation == 0 || settings.totalsLocation == 1)
        definition.options.totalsLocation =
            static_cast<pivot::TPivotTotalsLocation>(settings.totalsLocation);
    for (const TCubeViewSwitch& view : kCubeViewSwitches)
        definition.options.*view.option = settings.view.*view.option;
}

} // namespace orv::cube
