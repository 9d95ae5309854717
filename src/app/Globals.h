#pragma once
// Texts and values shared by the windows of the application shell.

#include <QString>
#include <QStringList>

namespace orv::app {

// The product name: window title, single-instance key and the title drawn on the splash.
inline constexpr char kProductName[] = "Orvalon";

// "Version " followed by the program's file version; the label of the splash and the about box.
QString VersionLabelText();

// The maker information lines under the title of the splash and the about box.
QStringList MakerInformationLines();

} // namespace orv::app
