#pragma once

#include <QMap>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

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
    return trayer.waitForStarted();
}

// The centre of the tray host's panel on the screen (the embedded icon fills
// it); the icon's own geometry is not in screen coordinates under XEmbed.
inline QPoint TrayPanelCentre() {
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^panel$"),
                  QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                  QStringLiteral("%@")});
    search.waitForFinished(5000);
    QMap<QString, int> values;
    for (const QByteArray& line : search.readAllStandardOutput().split('\n'))
        if (const int eq = line.indexOf('='); eq > 0)
            values[QString::fromLatin1(line.left(eq))] = line.mid(eq + 1).toInt();
    return {values.value(QStringLiteral("X")) + values.value(QStringLiteral("WIDTH")) / 2,
            values.value(QStringLiteral("Y")) + values.value(QStringLiteral("HEIGHT")) / 2};
}

inline void StopTrayHost(QProcess& trayer) {
    if (trayer.state() == QProcess::Running) {
        trayer.terminate();
        trayer.waitForFinished(3000);
    }
}

} // namespace wavelux::test
