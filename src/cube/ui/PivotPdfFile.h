#pragma once

#include "pivot/TPivotDefinition.h"
#include "pivot/TPivotResult.h"

#include <memory>
#include <string>

// The printed report as a PDF file, for programs without windows: no Qt GUI type in sight, so
// a command-line program can offer it without taking on the windowing headers.
namespace orv::cube::ui {

// Writes the report of `result` (null: an empty report) with the default report settings to
// `path` exactly, complete or not at all. Without an application object it paints on Qt's
// offscreen platform, so no display is needed. Throws TPivotExportError.
void WritePivotPdfFile(std::shared_ptr<const pivot::TPivotResult> result,
                       const pivot::TPivotDefinition& definition, const std::string& path);

} // namespace orv::cube::ui
