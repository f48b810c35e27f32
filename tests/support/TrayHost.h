#pragma once

#include "ProgramOutput.h"
#include "WaitBounds.h"

#include <QApplication>
#include <QMap>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QWidget>
#include <QWindow>

namespace wavelux::test {

// Whether a tray host program is installed.
inline bool HaveTrayHost() {
    return !QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty();
}

// Starts a small tray host at the bottom right that reserves no screen area,
// so other windows keep theirs. Returns whether it started.
inline bool StartTrayHost(QProcess& trayer) {
    trayer.start(QStringLiteral("trayer"),
                 {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                  QStringLiteral("right"), QStringLiteral("--SetPartialStrut"),
                  QStringLiteral("false"), QStringLiteral("--SetDockType"), QStringLiteral("false"),
                  QStringLiteral("--widthtype"), QStringLiteral("request"),
                  QStringLiteral("--height"), QStringLiteral("24")});
    return trayer.waitForStarted(bound::kProcessMs);
}

// The centre of the tray host's panel on the screen (the embedded icon fills
// it); the icon's own geometry is not in screen coordinates under XEmbed.
inline QPoint TrayPanelCentre() {
    const QString search = ProgramOutput(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^panel$"),
         QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QStringLiteral("%@")});
    QMap<QString, int> values;
    for (const QString& line : search.split(u'\n'))
        if (const int eq = line.indexOf(u'='); eq > 0)
            values[line.left(eq)] = line.mid(eq + 1).toInt();
    return {values.value(QStringLiteral("X")) + values.value(QStringLiteral("WIDTH")) / 2,
            values.value(QStringLiteral("Y")) + values.value(QStringLiteral("HEIGHT")) / 2};
}

// What xwininfo prints for `arguments`.
inline QString WindowInfo(const QStringList& arguments) {
    return ProgramOutput(QStringLiteral("xwininfo"), arguments);
}

// Whether a window of this program is shown inside the tray host's panel
// where its centre lies: the icon is embedded, and a click there reaches it.
inline bool TrayIconInPanel() {
    const QString panel =
        WindowInfo({QStringLiteral("-name"), QStringLiteral("panel"), QStringLiteral("-tree")});
    const QPoint centre = TrayPanelCentre();
    // A line of the tree: the window, its name, size, place in its parent and on the screen.
    static const QRegularExpression line(
        QStringLiteral(
            R"(^\s*(0x[0-9a-f]+) .*\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$)"),
        QRegularExpression::MultilineOption);
    for (auto match = line.globalMatch(panel); match.hasNext();) {
        const QRegularExpressionMatch window = match.next();
        const QRect place(window.captured(4).toInt(), window.captured(5).toInt(),
                          window.captured(2).toInt(), window.captured(3).toInt());
        if (!place.contains(centre))
            continue;
        const quint64 id = window.captured(1).toULongLong(nullptr, 16);
        for (const QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() && quint64(top->windowHandle()->winId()) == id)
                return WindowInfo({QStringLiteral("-id"), window.captured(1)})
                    .contains(QLatin1String("IsViewable"));
    }
    return false;
}

inline void StopTrayHost(QProcess& trayer) {
    if (trayer.state() == QProcess::Running) {
        trayer.terminate();
        trayer.waitForFinished(bound::kProcessMs);
    }
}

} // namespace wavelux::test
