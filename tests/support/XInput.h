#pragma once

// Real input from the X server, as a person gives it (xdotool): the pointer,
// its buttons and the keys go to whatever window the server and its window
// manager say, and each step is delivered and handled before the next: after
// it the window manager, then this process, have handled what it caused. Only
// for tests on the xcb platform that link Qt Widgets and Qt Test.
#include "ProgramOutput.h"
#include "RealInput.h"
#include "WaitBounds.h"
#include "platform/X11Display.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace wavelux::test {

inline bool OnXServer() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Round trips that tell when the X server and the window manager have handled
// everything sent before them. The answers come to a window of its own that is
// never shown; it lives as long as the application, and its filter with it.
class XRoundTrips : public QObject, public QAbstractNativeEventFilter {
public:
    static XRoundTrips& Of(QCoreApplication& application) {
        static QPointer<XRoundTrips> trips;
        if (!trips)
            trips = new XRoundTrips(application);
        return *trips;
    }

    // A message from this process to itself through the server: it arrives
    // after every event the server queued for this process before it.
    bool ThroughServer() {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window_;
        message.type = marker_;
        message.data.data32[0] = ++markersSent_;
        xcb_send_event(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
        return QTest::qWaitFor([this] { return markersSeen_ >= markersSent_; }, bound::kWindowMs);
    }

    // A question to the window manager (the frame its window would get): it
    // answers once it has handled every event it had before, a press it holds
    // back (to raise the window) replayed to its window, a move it makes done.
    // True at once where no window manager answers such questions.
    bool ThroughWindowManager() {
        if (!managerAnswers_)
            return true;
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = window_;
        request.type = requestExtents_;
        ++questionsSent_;
        xcb_send_event(connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&request));
        xcb_flush(connection_);
        if (QTest::qWaitFor([this] { return answers_ >= questionsSent_; }, bound::kWindowMs))
            return true;
        managerAnswers_ = false; // it says it answers, yet it does not
        return false;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const int kind = event->response_type & 0x7f;
        if (kind == XCB_CLIENT_MESSAGE) {
            const auto* marker = static_cast<const xcb_client_message_event_t*>(message);
            if (marker->window != window_ || marker->type != marker_)
                return false;
            markersSeen_ = marker->data.data32[0];
            return true;
        }
        if (kind == XCB_PROPERTY_NOTIFY) {
            const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
            if (change->window != window_)
                return false;
            answers_ += change->atom == frameExtents_;
            return true;
        }
        return false;
    }

private:
    explicit XRoundTrips(QCoreApplication& application)
        : QObject(&application)
        , connection_(X11Connection())
        , root_(X11RootWindow())
        , marker_(X11Atom("_WAVELUX_TEST_ROUND_TRIP"))
        , requestExtents_(X11Atom("_NET_REQUEST_FRAME_EXTENTS"))
        , frameExtents_(X11Atom("_NET_FRAME_EXTENTS")) {
        window_ = xcb_generate_id(connection_);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        managerAnswers_ = ManagerSupports(requestExtents_);
        application.installNativeEventFilter(this);
    }

    // Whether a window manager runs that lists `atom` among what it supports.
    bool ManagerSupports(xcb_atom_t atom) const {
        const xcb_atom_t supported = X11Atom("_NET_SUPPORTED");
        const XcbReply<xcb_get_property_reply_t> list(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, root_, supported, XCB_ATOM_ATOM, 0, 4096),
            nullptr));
        if (!list || list->format != 32)
            return false;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(list.get()));
        const int count = xcb_get_property_value_length(list.get()) / 4;
        return std::find(atoms, atoms + count, atom) != atoms + count;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_window_t window_ = 0;
    xcb_atom_t marker_;
    xcb_atom_t requestExtents_;
    xcb_atom_t frameExtents_;
    bool managerAnswers_ = false;
    quint32 markersSent_ = 0;
    quint32 markersSeen_ = 0;
    quint32 questionsSent_ = 0;
    quint32 answers_ = 0;
};

// Waits until what the steps so far caused has been handled: by the window
// manager, then by this process (its windows' events and what they posted),
// then by the window manager again for what this process asked of it (a move
// it starts, a window it raises), and by this process once more.
inline bool XHandled() {
    XRoundTrips& trips = XRoundTrips::Of(*QCoreApplication::instance());
    for (int round = 0; round < 2; ++round)
        if (!trips.ThroughWindowManager() || !trips.ThroughServer() || !PostedEventsHandled())
            return false;
    return true;
}

// Runs one xdotool command line per step, each handled before the next.
inline bool XDo(const QStringList& steps) {
    if (!OnXServer())
        return false;
    for (const QString& step : steps) {
        if (QProcess::execute(QStringLiteral("xdotool"), step.split(u' ', Qt::SkipEmptyParts)) != 0)
            return false;
        if (!XHandled())
            return false;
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
    return ProgramOutput(QStringLiteral("xdotool"), arguments);
}

// Where the X server has the X window `window` and its size; none when it
// does not answer.
inline std::optional<QRect> XGeometryOf(quint64 window) {
    const QString answer = XAsk({QStringLiteral("getwindowgeometry"), QString::number(window)});
    const auto field = [&answer](const char* name, QChar separator) {
        const int at = answer.indexOf(QLatin1String(name));
        const QStringList values = at < 0 ? QStringList()
                                          : answer.mid(at + int(qstrlen(name)))
                                                .section(u' ', 0, 0)
                                                .trimmed()
                                                .split(separator);
        return values.size() == 2 ? std::optional(QPoint(values[0].toInt(), values[1].toInt()))
                                  : std::nullopt;
    };
    const std::optional<QPoint> place = field("Position: ", u',');
    const std::optional<QPoint> size = field("Geometry: ", u'x');
    if (!place || !size)
        return std::nullopt;
    return QRect(*place, QSize(size->x(), size->y()));
}

// The same of a top-level widget: after a window is shown again Qt's own idea
// of its place can be stale, and the pointer must go where the window is.
// Qt's own idea where the server does not answer.
inline QRect XGeometry(const QWidget* window) {
    return XGeometryOf(XWindowOf(window)).value_or(window->geometry());
}

inline QPoint XPlace(const QWidget* window) {
    return XGeometry(window).topLeft();
}

// `at` in `control` (its middle when not given) on the screen.
inline QPoint XPoint(const QWidget* control, std::optional<QPoint> at = std::nullopt) {
    return XPlace(control->window()) +
           control->mapTo(control->window(), at.value_or(control->rect().center()));
}

// What the X server shows of `area` of the screen (all of it when not given).
inline QImage XShownAt(std::optional<QRect> area = std::nullopt) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect part = area.value_or(screen->geometry());
    return screen->grabWindow(0, part.x(), part.y(), part.width(), part.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The window manager's state atoms of `window`, as xprop reports them.
inline QByteArray XWmState(const QWidget* window) {
    return ProgramOutput(QStringLiteral("xprop"),
                         {QStringLiteral("-id"), QString::number(XWindowOf(window)),
                          QStringLiteral("_NET_WM_STATE")})
        .toLatin1();
}

// The window manager's managed windows from the bottom of the stack to its top.
inline QList<quint64> XStacking() {
    const QString answer =
        ProgramOutput(QStringLiteral("xprop"),
                      {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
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

// A move of the pointer to `global`. Not xdotool's --sync: that waits 15 s
// for a move where the pointer is there already; XDo waits for the move anyway.
inline QString XMoveTo(QPoint global) {
    return QStringLiteral("mousemove %1 %2").arg(global.x()).arg(global.y());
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
    return XDo(steps);
}

inline bool XType(const QString& text) {
    return XDo({QStringLiteral("type --delay 40 ") + text});
}

} // namespace wavelux::test
