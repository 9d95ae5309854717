#pragma once
// Texts and values shared by the windows of the application shell.

#include <QString>
#include <QStringList>
#include <functional>

namespace orv::app {

// The product name: window title, single-instance key and the title drawn on the splash.
inline constexpr char kProductName[] = "Orvalon";

// The name of the installed desktop file (without ".desktop"), by which desktops find the
// program's icon and name for its windows.
inline constexpr char kDesktopFileName[] = "org.orvalon.Orvalon";

// "Version " followed by the program's file version; the label of the splash and the about box.
QString VersionLabelText();

// The maker information lines under the title of the splash and the about box.
QStringList MakerInformationLines();

// The application's standard error box: an error icon, the message and OK, over the active
// window. Errors that reach an event handler end here.
void ShowErrorBox(const QString& message);

// The one guard of the event loop's entry points (a command the user chose from a menu, a
// shortcut, a button or a second menu entry; a slot that reports the end of a long job): an
// error that `work` raises goes to the standard error box instead of through Qt, which would
// end the program and lose the unsaved cube. The window stays usable. False when it raised.
bool RunShowingErrors(const std::function<void()>& work);

// The licence notice of the about box: no warranty, free to share under the GPL (rich text,
// the licence's name a link to its text).
QString LicenceNoticeText();

} // namespace orv::app
