#include "windows/common/BorderlessWindow.h"

#include <QMouseEvent>
#include <QWindow>

namespace wavelux {

BorderlessWindow::BorderlessWindow(const char* formName, QWidget* parent,
                                   Qt::WindowFlags extraFlags)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | extraFlags) {
    setObjectName(QString::fromLatin1(formName));
    setAttribute(Qt::WA_TranslucentBackground);
}

void BorderlessWindow::MakeDragHandle(QWidget* panel) {
    panel->installEventFilter(this);
}

bool BorderlessWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (auto* handle = windowHandle(); handle && handle->startSystemMove())
            return true;
        manualDrag_ = true;
        dragOffset_ = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove:
        if (manualDrag_) {
            move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - dragOffset_);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        manualDrag_ = false;
        return false;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace wavelux
