#include "windows/popups/Ftraymenu.h"

#include "logic/InterfaceTexts.h"
#include "windows/Forms.h"
#include "windows/main/FMain.h"
#include "windows/main/Tray.h"
#include "windows/settings/SettingsBulk.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace wavelux {

TTraymenu::TTraymenu()
    : PopupWindow("Traymenu", QSize(179, 75), true) {
    Forms::Traymenu = this;
    SetBackground({0, 0, 182, 76}, 0.9);
    AddSeparator(11, 36, 161);
    razvernut = AddButton("razvernut", {7, 5, 170, 26}, "razvernutStyle1", 16);
    Button2 = AddButton("Button2", {7, 42, 170, 26}, "Button1Style1", 16);
    connect(razvernut, &QPushButton::clicked, this, &TTraymenu::razvernutClick);
    connect(Button2, &QPushButton::clicked, this, &TTraymenu::Button2Click);
}

void TTraymenu::SetTexts() {
    razvernut->setText(GetLangLine(55));
    Button2->setText(GetLangLine(56));
}

QPoint TTraymenu::PopupPosition(QPoint cursor) const {
    QPoint place = cursor - QPoint(width(), height());
    // A tray at the screen's top or left edge would put the popup off the screen.
    if (const QScreen* screen = QGuiApplication::screenAt(cursor)) {
        const QRect area = screen->availableGeometry();
        place.setX(
            std::clamp(place.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
        place.setY(
            std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() + 1 - height())));
    }
    return place;
}

void TTraymenu::AutoHidden() {
    SaveMainState();
}

// The popup stays: it hides by itself once the main window has the foreground.
void TTraymenu::razvernutClick() {
    RestoreFromTray();
}

void TTraymenu::Button2Click() {
    NotifyTrayIcon(TrayMessage::Delete);
    Forms::Main->EndProgram();
}

} // namespace wavelux
