#include "windows/common/CachedButton.h"

#include "windows/common/Pictures.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

namespace wavelux {

CachedButton::State CachedButton::CurrentState() const {
    return {testAttribute(Qt::WA_UnderMouse),
            isDown(),
            isChecked(),
            isEnabled(),
            hasFocus(),
            isActiveWindow()};
}

void CachedButton::paintEvent(QPaintEvent* event) {
    const State state = CurrentState();
    auto kept = std::find_if(pictures_.begin(), pictures_.end(),
                             [&state](const auto& picture) { return picture.first == state; });
    if (kept == pictures_.end())
        kept = pictures_.insert(pictures_.end(), {state, QImage()});
    // The look drawn on transparent and laid over what lies beneath, as the
    // style sheet draws it there.
    PaintFromPicture(*this, kept->second, event->region(), [this](QPainter& drawing) {
        // What a painter begun on the button starts with.
        drawing.setPen(palette().color(foregroundRole()));
        drawing.setBackground(palette().brush(backgroundRole()));
        drawing.setFont(font());
        drawing.setLayoutDirection(layoutDirection());
        QStyleOptionButton option;
        initStyleOption(&option);
        style()->drawControl(QStyle::CE_PushButton, &option, &drawing, this);
    });
}

bool CachedButton::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::Polish:
    case QEvent::DynamicPropertyChange:
    case QEvent::LayoutDirectionChange:
        // A new look, or a property the style sheet selects on.
        pictures_.clear();
        break;
    default:
        break;
    }
    return QPushButton::event(event);
}

} // namespace wavelux
