#pragma once

// Real input from the X server, as a person gives it (xdotool): the pointer,
// its buttons and the keys go to whatever window the server and its window
// manager say, and each step is delivered and handled before the next. Only
// for tests on the xcb platform that link Qt Widgets and Qt Test.
#include <QGuiApplication>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <optional>

namespace wavelux::test {

inline bool OnXServer() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Runs one xdotool command line per step.
inline bool XDo(const QStringList& steps, int pauseMs = 60) {
    if (!OnXServer())
        return false;
    for (const QString& step : steps) {
        if (QProcess::execute(QStringLiteral("xdotool"), step.split(u' ', Qt::SkipEmptyParts)) != 0)
            return false;
        QTest::qWait(pauseMs);
    }
    return true;
}

// The X window of a top-level widget. After a change of its flags the widget's
// own winId() may still name the window it had before.
inline quint64 XWindowOf(const QWidget* window) {
    return window->windowHandle() ? quint64(window->windowHandle()->winId())
                                  : quint64(window->winId());
}

// What xdotool prints for `arguments`.
inline QString XAsk(const QStringList& arguments) {
    QProcess query;
    query.start(QStringLiteral("xdotool"), arguments);
    query.waitForFinished(5000);
    return QString::fromLatin1(query.readAllStandardOutput());
}

// Where the X server has `window`: after a window is shown again Qt's own
// idea of its place can be stale, and the pointer must go where the window is.
inline QPoint XPlace(const QWidget* window) {
    const QString answer =
        XAsk({QStringLiteral("getwindowgeometry"), QString::number(XWindowOf(window))});
    const int at = answer.indexOf(QLatin1String("Position: "));
    if (at < 0)
        return window->pos();
    const QStringList xy = answer.mid(at + 10).section(u' ', 0, 0).split(u',');
    return xy.size() == 2 ? QPoint(xy[0].toInt(), xy[1].toInt()) : window->pos();
}

// `at` in `control` (its middle when not given) on the screen.
inline QPoint XPoint(const QWidget* control, std::optional<QPoint> at = std::nullopt) {
    return XPlace(control->window()) +
           control->mapTo(control->window(), at.value_or(control->rect().center()));
}

// The window manager's managed windows from the bottom of the stack to its top.
inline QList<quint64> XStacking() {
    QProcess query;
    query.start(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    query.waitForFinished(5000);
    const QString answer = QString::fromLatin1(query.readAllStandardOutput());
    QList<quint64> windows;
    for (const QString& id : answer.section(u'#', 1).split(u',', Qt::SkipEmptyParts))
        windows << id.trimmed().toULongLong(nullptr, 16);
    return windows;
}

// Whether the window manager stacks `upper` above `lower`.
inline bool XStacksAbove(const QWidget* upper, const QWidget* lower) {
    const QList<quint64> stack = XStacking();
    const qsizetype up = stack.indexOf(XWindowOf(upper));
    const qsizetype down = stack.indexOf(XWindowOf(lower));
    return up >= 0 && down >= 0 && up > down;
}

inline QString XMoveTo(QPoint global) {
    return QStringLiteral("mousemove --sync %1 %2").arg(global.x()).arg(global.y());
}

// A click of `button` (1 left, 3 right, 4 and 5 the wheel) on `control`.
inline bool XClick(const QWidget* control, std::optional<QPoint> at = std::nullopt,
                   int button = 1) {
    return XDo({XMoveTo(XPoint(control, at)), QStringLiteral("click %1").arg(button)});
}

// Keys by their X names ("space", "v", "ctrl+p"), one after the other, to the
// window that has the keyboard. A modifier is held down around its key.
inline bool XKey(const QString& keys) {
    QStringList steps;
    for (const QString& key : keys.split(u' ', Qt::SkipEmptyParts)) {
        QStringList parts = key.split(u'+');
        const QString last = parts.takeLast();
        for (const QString& modifier : parts)
            steps << QStringLiteral("keydown ") + modifier;
        steps << QStringLiteral("key ") + last;
        for (const QString& modifier : parts)
            steps << QStringLiteral("keyup ") + modifier;
    }
    return XDo(steps, 40);
}

inline bool XType(const QString& text) {
    return XDo({QStringLiteral("type --delay 40 ") + text});
}

} // namespace wavelux::test
