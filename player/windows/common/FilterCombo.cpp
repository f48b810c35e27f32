#include "windows/common/FilterCombo.h"

#include <QAbstractItemView>
#include <QScreen>
#include <algorithm>
#include <utility>

namespace wavelux {

void FilterCombo::showPopup() {
    QComboBox::showPopup();
    listOpen_ = view()->isVisible();
    QWidget* popup = view()->window();
    if (popup == window())
        return;
    // Frame and scroll bar: what the list's window has around its entries.
    const int around = popup->width() - view()->viewport()->width();
    const int entries = view()->sizeHintForColumn(0);
    QRect place(mapToGlobal(QPoint(0, height())),
                QSize(std::max(width(), entries + around), popup->height()));
    if (const QScreen* shown = screen()) {
        const QRect room = shown->availableGeometry();
        if (place.right() > room.right())
            place.moveRight(room.right());
        // No room below: the list stands above the box.
        if (place.bottom() > room.bottom())
            place.moveBottom(mapToGlobal(QPoint(0, 0)).y() - 1);
        place.moveLeft(std::max(place.left(), room.left()));
    }
    popup->setGeometry(place);
}

void FilterCombo::hidePopup() {
    QComboBox::hidePopup();
    if (std::exchange(listOpen_, false))
        emit ClosePopup();
}

} // namespace wavelux
