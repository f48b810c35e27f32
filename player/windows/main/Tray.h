#pragma once

#include <QIcon>

class QSystemTrayIcon;

namespace wavelux {

// The notification-area icon of the main window. It exists only while the
// window is hidden to the tray; a left press on it restores the window, a
// right press opens the tray popup. Main thread only.
enum class TrayMessage { Add = 0, Modify = 1, Delete = 2 };

// The program's main icon.
QIcon GetTrayIconHandle();
// Adds, changes or removes the icon; returns whether the icon is shown by a
// tray (add, modify) or was there to be removed (delete).
bool NotifyTrayIcon(TrayMessage message);
// Shows the icon and hides the main window. Where no tray is available, or the
// icon is not shown, the window is minimised instead, so that it is never lost.
void HideToTray();
// Shows the main window in the mode it had, in front, and removes the icon.
void RestoreFromTray();
// The icon object once made (shown only while the window is in the tray).
QSystemTrayIcon* TrayIcon();

} // namespace wavelux
