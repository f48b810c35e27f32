/*
 * Loads the application's style sheet and tags widgets with the "look" property its rules match;
 * the button helpers name, place and set up a button in one call.
 */
#include "windows/common/StyleBook.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QStyle>

namespace wavelux {

void InstallStyleBook(QApplication& app) {
    QFile sheet(QStringLiteral(":/look/wavelux.qss"));
    // A sheet that cannot be opened leaves the application on Qt's default look.
    if (sheet.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

void SetLook(QWidget* widget, const char* look) {
    widget->setProperty("look", QString::fromLatin1(look));
    // Unpolishing and polishing again make the style read the property anew; without them a
    // changed look would not restyle a widget that is already polished.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

void Place(QWidget* widget, const char* name, QRect geometry) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
}

QPushButton* MakeButton(QWidget* parent, const char* name, QRect geometry, const char* look,
                        bool toggle) {
    return SetUpButton(new QPushButton(parent), name, geometry, look, toggle);
}

QPushButton* SetUpButton(QPushButton* button, const char* name, QRect geometry, const char* look,
                         bool toggle) {
    Place(button, name, geometry);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setCheckable(toggle);
    if (look)
        SetLook(button, look);
    return button;
}

} // namespace wavelux
