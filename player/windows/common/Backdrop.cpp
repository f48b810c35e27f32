#include "windows/common/Backdrop.h"

#include "windows/common/Pictures.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace wavelux {

namespace {

// Whether a shown widget stacked above `owner` in its window (a later sibling
// of it or of one of its parents) lies over part of it.
bool CoveredFromAbove(const QWidget& owner) {
    const QWidget* top = owner.window();
    const QRect area(owner.mapTo(top, QPoint()), owner.size());
    for (const QWidget* widget = &owner; widget != top; widget = widget->parentWidget()) {
        const QObjectList& siblings = widget->parentWidget()->children();
        for (qsizetype at = siblings.indexOf(widget) + 1; at < siblings.size(); ++at) {
            const auto* sibling = qobject_cast<const QWidget*>(siblings[at]);
            if (sibling && sibling->isVisible() && !sibling->isWindow() &&
                QRect(sibling->mapTo(top, QPoint()), sibling->size()).intersects(area))
                return true;
        }
    }
    return false;
}

} // namespace

Backdrop::Backdrop(QWidget& owner)
    : QObject(&owner)
    , owner_(owner) {}

void Backdrop::Refresh() {
    // The screen's pixel ratio is asked only when the picture is taken: the
    // owner hears of a new screen.
    if (Held() && picture_.deviceIndependentSize().toSize() != owner_.size())
        Drop();
    // A widget above the owner (a hint) would be drawn into the picture and
    // stay there after it has gone.
    if (Held() || !owner_.isVisible() || owner_.size().isEmpty() || CoveredFromAbove(owner_))
        return;
    Watch();
    QWidget* top = owner_.window();
    QImage picture = NewPicture(owner_.size(), owner_.devicePixelRatioF(), Qt::transparent);
    // An opaque widget would be left out of its parents' drawing.
    owner_.setAttribute(Qt::WA_OpaquePaintEvent, false);
    taking_ = true;
    top->render(&picture, QPoint(), QRegion(QRect(owner_.mapTo(top, QPoint()), owner_.size())),
                QWidget::DrawChildren);
    taking_ = false;
    picture_ = std::move(picture);
    owner_.setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void Backdrop::Drop() {
    if (!Held())
        return;
    picture_ = QImage();
    owner_.setAttribute(Qt::WA_OpaquePaintEvent, false);
    owner_.update();
}

void Backdrop::PaintIn(QPainter& painter, const QRegion& region) const {
    if (Held())
        DrawPictureParts(painter, picture_, region);
}

void Backdrop::Watch() {
    std::vector<QPointer<QWidget>> chain;
    for (QWidget* widget = &owner_; widget; widget = widget->parentWidget()) {
        chain.emplace_back(widget);
        if (widget->isWindow())
            break;
    }
    if (chain == watched_)
        return;
    for (const QPointer<QWidget>& widget : watched_)
        if (widget)
            widget->removeEventFilter(this);
    watched_ = std::move(chain);
    for (const QPointer<QWidget>& widget : watched_)
        widget->installEventFilter(this);
}

bool Backdrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
        // Where the window lies on the screen changes nothing beneath.
        if (watched == owner_.window())
            break;
        [[fallthrough]];
    case QEvent::Resize:
    case QEvent::ParentChange:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::DynamicPropertyChange:
    case QEvent::ScreenChangeInternal:
        Drop();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace wavelux
