/*
 * Builds the settings a new session starts from; fields not set here keep the struct's own
 * defaults.
 */
#include "cube/ui/TPivotReportSettings.h"

#include <QPageSize>

namespace orv::cube::ui {

TPivotReportSettings TPivotReportSettings::Defaults() {
    TPivotReportSettings settings;
    settings.title = QStringLiteral("Orvalon");
    settings.font = QFont(QStringLiteral("Arial"));
    settings.font.setPixelSize(13);
    // 12.7 mm is half an inch on every side.
    settings.pageLayout = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                      QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
    return settings;
}

} // namespace orv::cube::ui
