#pragma once
// What the workbench tests share: the EMPLOYEE example database.

#include <QString>
#include <string>

namespace orv::workbench::test {

// Builds the EMPLOYEE database from the example script of firebird3.0-examples into folder
// and returns its path; empty (and the reason in `error`) when the script is not installed.
std::string CreateEmployeeDatabase(const std::string& folder, QString& error);

} // namespace orv::workbench::test
