#pragma once
// SQL text files as the workbench loads and saves them.

#include <QString>
#include <string>

namespace orv::workbench {

// The file's text as UTF-8. A file that is not valid UTF-8 but is text is read as
// ISO 8859-1 (files of older programs). Raises with the message to show when the file cannot
// be read or holds binary data (NUL or other control characters), so that nothing is loaded.
std::string ReadSqlTextFile(const QString& fileName);
// Writes the text as it stands (UTF-8) under a temporary name and renames it when complete.
void WriteSqlTextFile(const QString& fileName, const std::string& text);

} // namespace orv::workbench
