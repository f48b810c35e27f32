#pragma once

#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace wavelux::test {

// A click as the window system delivers it: to `widget`'s top-level window, at
// `pos` in the widget's own coordinates (its centre when none is given).
inline void ClickAt(QWidget* widget, QPoint pos = QPoint(-1, -1),
                    Qt::MouseButton button = Qt::LeftButton) {
    QWidget* top = widget->window();
    const QPoint local = pos == QPoint(-1, -1) ? widget->rect().center() : pos;
    QTest::mouseClick(top->windowHandle(), button, {}, widget->mapTo(top, local));
}

// Keys typed into whatever has the focus in `top`'s window (Latin-1 text).
inline void TypeInto(QWidget* top, const QString& text) {
    for (const QChar c : text)
        QTest::keyClick(top->windowHandle(), c.toLatin1());
}

} // namespace wavelux::test
