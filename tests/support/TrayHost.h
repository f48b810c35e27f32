#pragma once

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

inline void StopTrayHost(QProcess& trayer) {
    if (trayer.state() == QProcess::Running) {
        trayer.terminate();
        trayer.waitForFinished(3000);
    }
}

} // namespace wavelux::test
