#pragma once

namespace orv::cube {

// Keeps the workbook writer's zip level override (XlsxZipLevel.cpp) in every program that
// writes workbooks: a static library's object file is linked only when something calls into it.
void UseFastXlsxZipLevel();

} // namespace orv::cube
