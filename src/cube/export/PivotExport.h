#pragma once

#include "pivot/TPivotFlatGrid.h"

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>

// Writing the pivot as arranged, every group expanded, to a file a user takes elsewhere.
//
//   const auto result = TPivotFlatGrid::ExpandedResult(engine, definition);
//   const std::string path = ExportFileName(chosen, kind);
//   if (ExportReplacesAnotherFile(chosen, kind)) ... ask before overwriting path ...
//   WritePivotExport(TPivotFlatGrid(*result), kind, path);
namespace orv::cube {

// Numbered as the export commands number them.
enum class TPivotExportKind : std::uint8_t { pekExcel = 0, pekText = 1, pekHtml = 2, pekXml = 3 };

// A failed export; what() is the text the user sees.
class TPivotExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "xlsx", "txt", "html", "xml".
std::string ExportExtension(TPivotExportKind kind);

// The name written: the chosen name with its extension replaced by the kind's, or with the
// kind's appended when it has none. A name that already ends in the kind's extension (in any
// letter case) stays as chosen.
std::string ExportFileName(const std::string& chosen, TPivotExportKind kind);

// True when ExportFileName changes the chosen name and a file of the new name exists: the
// user chose one file and would lose another, so the caller asks before writing.
bool ExportReplacesAnotherFile(const std::string& chosen, TPivotExportKind kind);

// Writes the grid to `path` exactly (apply ExportFileName first). The file appears complete
// or not at all: it is written under a temporary name in the same folder and renamed at the
// end, replacing a file of that name. Throws TPivotExportError.
void WritePivotExport(const pivot::TPivotFlatGrid& grid, TPivotExportKind kind,
                      const std::string& path);

// The writers behind it. Each streams the grid line by line.
void WritePivotText(std::ostream& out, const pivot::TPivotFlatGrid& grid);
void WritePivotHtml(std::ostream& out, const pivot::TPivotFlatGrid& grid);
void WritePivotXml(std::ostream& out, const pivot::TPivotFlatGrid& grid);
// libxlsxwriter writes files by name only. Every cell and setting the library refuses fails
// the export: throws TPivotExportError naming `shownPath` (the file the user chose, when
// `path` is a temporary one) and the library's reason.
void WritePivotXlsx(pivot::TPivotFlatGrid grid, const std::string& path,
                    const std::string& shownPath);

} // namespace orv::cube
