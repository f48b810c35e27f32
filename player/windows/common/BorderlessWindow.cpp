#include "windows/common/BorderlessWindow.h"

#include "platform/Compositing.h"
#include "platform/WindowManagerMove.h"
#include "windows/common/KeyboardReturn.h"

#include <QApplication>
#include <QBitmap>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace wavelux {

namespace {

// A press that reached `handle` was its own, not one that a control under
// the pointer let through: nothing lies there but the handle or a label on it.
bool PressedOnHandleItself(const QWidget* handle, QPoint at) {
    const QWidget* hit = handle->childAt(at);
    return !hit || (hit->parentWidget() == handle && qobject_cast<const QLabel*>(hit));
}

} // namespace

BorderlessWindow::BorderlessWindow(const char* formName, QWidget* parent,
                                   Qt::WindowFlags extraFlags)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | extraFlags) {
    setObjectName(QString::fromLatin1(formName));
    setAttribute(Qt::WA_TranslucentBackground);
    // A click on the window where no control takes the keyboard gives it to
    // the window, whose keys are the hot keys.
    setFocusPolicy(Qt::ClickFocus);
    KeyboardReturn::Install();
}

void BorderlessWindow::MakeDragHandle(QWidget* panel) {
    handles_.emplace_back(panel);
    panel->installEventFilter(this);
}

bool BorderlessWindow::IsDragHandle(const QObject* object) const {
    return std::any_of(handles_.begin(), handles_.end(),
                       [object](const QPointer<QWidget>& handle) { return handle == object; });
}

bool BorderlessWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!IsDragHandle(watched))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton ||
            !PressedOnHandleItself(static_cast<QWidget*>(watched), mouse->position().toPoint()))
            return false;
        // The move starts only when the pointer moves with the button held:
        // a window manager asked on a plain click keeps moving the window
        // after the button is up.
        drag_ = Drag::Pressed;
        pressedAt_ = mouse->globalPosition().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (drag_ == Drag::None)
            return false;
        if (!(mouse->buttons() & Qt::LeftButton)) {
            drag_ = Drag::None;
            return false;
        }
        const QPoint at = mouse->globalPosition().toPoint();
        if (drag_ == Drag::Pressed) {
            if ((at - pressedAt_).manhattanLength() < QApplication::startDragDistance())
                return true;
            // The window manager counts the move from the press, so the way
            // the pointer came before the drag was recognised is not lost.
            QWindow* handle = windowHandle();
            if (handle &&
                (StartWindowManagerMove(*handle, pressedAt_) || handle->startSystemMove())) {
                drag_ = Drag::None;
                return true;
            }
            drag_ = Drag::ByHand;
            dragOffset_ = pressedAt_ - frameGeometry().topLeft();
        }
        move(at - dragOffset_);
        return true;
    }
    case QEvent::MouseButtonRelease:
        drag_ = Drag::None;
        return false;
    default:
        return false;
    }
}

void BorderlessWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ReshapeLater();
}

void BorderlessWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ReshapeLater();
}

// After the children have followed the new size.
void BorderlessWindow::ReshapeLater() {
    if (reshapePending_)
        return;
    reshapePending_ = true;
    QTimer::singleShot(0, this, [this] {
        reshapePending_ = false;
        FollowShape();
    });
}

void BorderlessWindow::FollowShape() {
    if (!isVisible())
        return;
    if (DesktopComposites()) {
        if (!mask().isEmpty())
            clearMask();
        return;
    }
    QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    render(&picture, QPoint(), QRegion(),
           QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    setMask(QBitmap::fromImage(picture.createAlphaMask()));
}

} // namespace wavelux
