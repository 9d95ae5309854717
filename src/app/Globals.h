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

// The application's standard error box: an error icon, the message and OK, over the active
// window. Errors that reach an event handler end here.
void ShowErrorBox(const QString& message);

} // namespace orv::app
