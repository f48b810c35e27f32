/*
 * Keeps the main window's one tray icon. It is made on the first add and owned by the main window;
 * removal only hides it, and a later add shows it again. HideToTray and RestoreFromTray pair the
 * icon with hiding and restoring the window. Its activation signal sends presses back to the
 * window or to the tray popup.
 */
#include "windows/main/Tray.h"

#include "windows/Forms.h"
#include "windows/main/FMain.h"
#include "windows/popups/Ftraymenu.h"

#include <QPointer>
#include <QSystemTrayIcon>

namespace wavelux {

namespace {

// A QPointer becomes null if the icon object is destroyed, so the next add makes a new one.
QPointer<QSystemTrayIcon>& Icon() {
    static QPointer<QSystemTrayIcon> icon;
    return icon;
}

void OnActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger)
        RestoreFromTray();
    else if (reason == QSystemTrayIcon::Context && Forms::Traymenu)
        Forms::Traymenu->PopUp();
}

} // namespace

QIcon GetTrayIconHandle() {
    return QIcon(QStringLiteral(":/look/icons/logo-wx.svg"));
}

bool NotifyTrayIcon(TrayMessage message) {
    QPointer<QSystemTrayIcon>& icon = Icon();
    if (message == TrayMessage::Delete) {
        // Hidden, not deleted: a press on the icon may be what removes it.
        if (!icon || !icon->isVisible())
            return false;
        icon->hide();
        return true;
    }
    if (!icon) {
        // Modify never creates an icon, and none is made without a main window to own it.
        if (message == TrayMessage::Modify || !Forms::Main)
            return false;
        icon = new QSystemTrayIcon(GetTrayIconHandle(), Forms::Main);
        icon->setObjectName(QStringLiteral("TrayIcon"));
        QObject::connect(icon, &QSystemTrayIcon::activated, icon, &OnActivated);
    }
    icon->setIcon(GetTrayIconHandle());
    icon->setToolTip(QStringLiteral("Wavelux"));
    icon->show();
    // The result is false when no tray exists, even though show was called.
    return QSystemTrayIcon::isSystemTrayAvailable() && icon->isVisible();
}

void HideToTray() {
    TMain& main = *Forms::Main;
    // Only an icon that a tray shows can bring the window back.
    if (QSystemTrayIcon::isSystemTrayAvailable() && NotifyTrayIcon(TrayMessage::Add)) {
        main.hide();
        return;
    }
    NotifyTrayIcon(TrayMessage::Delete);
    main.showMinimized();
}

void RestoreFromTray() {
    TMain& main = *Forms::Main;
    // A minimised window returns to normal size; any other window is only shown again.
    if (main.isMinimized())
        main.showNormal();
    else
        main.show();
    main.raise();
    main.activateWindow();
    NotifyTrayIcon(TrayMessage::Delete);
}

QSystemTrayIcon* TrayIcon() {
    return Icon().data();
}

} // namespace wavelux
