#include "windows/common/FilterCombo.h"

#include <QAbstractItemView>
#include <QFontMetrics>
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
    const int entries = EntriesWidth();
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

// The view's own column hint does not follow the entries' texts (every list
// gets the same): each entry is asked of the delegate as wide as its text,
// and the style adds the margins it draws around a text.
int FilterCombo::EntriesWidth() const {
    const QAbstractItemView* list = view();
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (int row = 0; row < count(); ++row) {
        const QModelIndex entry = model()->index(row, modelColumn(), rootModelIndex());
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.font = list->font();
        option.fontMetrics = metrics;
        option.decorationSize = iconSize();
        option.rect = QRect(0, 0, metrics.horizontalAdvance(itemText(row)), 0);
        widest =
            std::max(widest, list->itemDelegateForIndex(entry)->sizeHint(option, entry).width());
    }
    return widest;
}

void FilterCombo::hidePopup() {
    QComboBox::hidePopup();
    if (std::exchange(listOpen_, false))
        emit ClosePopup();
}

} // namespace wavelux
