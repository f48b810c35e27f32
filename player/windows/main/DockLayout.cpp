/*
 * Lays out a window's children: setGeometry walks the entries in insertion order, taking top
 * panels downward from the upper edge and bottom panels upward from the lower edge, then gives the
 * client entries what lies between. The layout owns its QLayoutItem wrappers through unique_ptr;
 * deleting a widget item does not delete its widget.
 */
#include "windows/main/DockLayout.h"

#include <QWidget>
#include <QWidgetItem>

namespace wavelux {

DockLayout::DockLayout(QWidget* parent)
    : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

DockLayout::~DockLayout() = default;

void DockLayout::addDocked(QWidget* widget, Dock dock, int height, QMargins margins) {
    addChildWidget(widget);
    entries_.push_back({std::make_unique<QWidgetItem>(widget), dock, height, margins});
    invalidate();
}

void DockLayout::addItem(QLayoutItem* item) {
    // Items added the generic way become client entries with no height or margins.
    entries_.push_back({std::unique_ptr<QLayoutItem>(item), Dock::Client, 0, {}});
}

QLayoutItem* DockLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? entries_[size_t(index)].item.get() : nullptr;
}

QLayoutItem* DockLayout::takeAt(int index) {
    if (index < 0 || index >= count())
        return nullptr;
    // The caller owns the item taken; the entry is erased, so the indexes after it move down by
    // one.
    QLayoutItem* item = entries_[size_t(index)].item.release();
    entries_.erase(entries_.begin() + index);
    return item;
}

int DockLayout::count() const {
    return int(entries_.size());
}

QSize DockLayout::sizeHint() const {
    int height = 0;
    for (const auto& entry : entries_)
        if (!entry.item->isEmpty() && entry.dock != Dock::Client)
            height += entry.height + entry.margins.top() + entry.margins.bottom();
    // Only visible docked entries count toward the height; client entries ask for none.
    return {parentWidget() ? parentWidget()->width() : 0, height};
}

void DockLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    int top = rect.top();
    // QRect's bottom is inclusive, hence the one added: a rect from 0 to 576 starts bottom at 577,
    // and a bottom panel of outer height 40 lands at 537, with the next bottom panel above it.
    int bottom = rect.bottom() + 1;
    auto place = [](const Entry& entry, int x, int y, int width, int height) {
        const QMargins& m = entry.margins;
        entry.item->setGeometry(QRect(x + m.left(), y + m.top(), width - m.left() - m.right(),
                                      height - m.top() - m.bottom()));
    };
    for (const auto& entry : entries_) {
        if (entry.item->isEmpty())
            continue;
        const int outer = entry.height + entry.margins.top() + entry.margins.bottom();
        if (entry.dock == Dock::Top) {
            place(entry, rect.left(), top, rect.width(), outer);
            top += outer;
        } else if (entry.dock == Dock::Bottom) {
            bottom -= outer;
            place(entry, rect.left(), bottom, rect.width(), outer);
        }
    }
    // Every visible client entry gets the same whole remaining area, with its height held at zero
    // or more.
    for (const auto& entry : entries_)
        if (!entry.item->isEmpty() && entry.dock == Dock::Client)
            place(entry, rect.left(), top, rect.width(), std::max(0, bottom - top));
}

} // namespace wavelux
