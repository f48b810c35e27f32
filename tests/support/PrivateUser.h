#pragma once

#include <QByteArray>
#include <QString>

namespace wavelux::test {

// A user of the test's own below `home`: its home, settings, data and runtime
// folders, set before the application object reads them.
inline void UsePrivateUser(const QString& home) {
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        qputenv(variable, (home + QLatin1Char('/') + QLatin1String(variable)).toLocal8Bit());
}

} // namespace wavelux::test
