/*
 * Derives export file names from the chosen kind and writes a pivot grid as a spreadsheet,
 * tab-separated text, HTML or XML. WritePivotExport writes into the temporary path of a
 * TPivotExportFile and calls Commit only after the content was written without error; any
 * exception thrown before then skips Commit.
 */
#include "cube/export/PivotExport.h"

#include "cube/export/PivotExportFile.h"
#include "pivot/PivotGridText.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace orv::cube {

namespace {

// Folds case one byte at a time with the current C locale's tolower.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Streams written through a buffer of this size reach the disk in few large writes.
constexpr std::size_t StreamBufferBytes = 1 << 20;

} // namespace

// The extension has no leading dot; a kind not listed gives an empty string.
std::string ExportExtension(TPivotExportKind kind) {
    switch (kind) {
    case TPivotExportKind::pekExcel:
        return "xlsx";
    case TPivotExportKind::pekText:
        return "txt";
    case TPivotExportKind::pekHtml:
        return "html";
    case TPivotExportKind::pekXml:
        return "xml";
    }
    return {};
}

// Examples for pekText: "report.TXT" is returned unchanged, while "report.csv" and "report" become
// "report.txt".
std::string ExportFileName(const std::string& chosen, TPivotExportKind kind) {
    std::filesystem::path path(chosen);
    const std::string extension = "." + ExportExtension(kind);
    if (SameIgnoringCase(path.extension().string(), extension))
        return chosen;
    path.replace_extension(extension);
    return path.string();
}

// True only when the extension had to change and something, a broken link included, already exists
// under the new name; an error from the status query gives false.
bool ExportReplacesAnotherFile(const std::string& chosen, TPivotExportKind kind) {
    const std::string name = ExportFileName(chosen, kind);
    if (name == chosen)
        return false;
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(name, error));
}

void WritePivotText(std::ostream& out, const pivot::TPivotFlatGrid& grid) {
    pivot::WritePivotTabbed(out, grid);
}

void WritePivotExport(const pivot::TPivotFlatGrid& grid, TPivotExportKind kind,
                      const std::string& path) {
    TPivotExportFile file(path);
    if (kind == TPivotExportKind::pekExcel) {
        WritePivotXlsx(grid, file.TemporaryPath(), path);
    } else {
        // The buffer is declared before the stream, so it outlives it, and it is installed before
        // the file is opened.
        std::vector<char> buffer(StreamBufferBytes);
        std::ofstream out;
        out.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        out.open(file.TemporaryPath(), std::ios::binary | std::ios::trunc);
        if (!out)
            throw TPivotExportError(ExportWriteFailure(path, errno));
        if (kind == TPivotExportKind::pekText)
            WritePivotText(out, grid);
        else if (kind == TPivotExportKind::pekHtml)
            WritePivotHtml(out, grid);
        else
            WritePivotXml(out, grid);
        // Closing flushes the buffer, so write errors show up here; errno may be 0 then, and EIO
        // stands in for it in the message.
        out.close();
        if (!out)
            throw TPivotExportError(ExportWriteFailure(path, errno ? errno : EIO));
    }
    file.Commit();
}

} // namespace orv::cube
