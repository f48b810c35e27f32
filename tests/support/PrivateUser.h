#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace wavelux::test {

// A user of the test's own below `home`: its home, settings, data and runtime
// folders, set before the application object reads them.
inline void UsePrivateUser(const QString& home) {
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        qputenv(variable, (home + QLatin1Char('/') + QLatin1String(variable)).toLocal8Bit());
}

// That user's runtime folder made, the user's alone as a session's is: the
// player keeps its single-instance lock there, and without it a second start
// runs a second player instead of bringing the first back.
inline void MakePrivateRuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The player's data folder of that user, with its closing slash.
inline QString PrivateDataFolder(const QString& home) {
    return home + QStringLiteral("/XDG_DATA_HOME/Wavelux/");
}

// Writes `text` to `path`, making its folder; false when it cannot.
inline bool WriteTestFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The bytes of the file at `path`; "<unreadable>" when it cannot be read.
inline QByteArray ReadTestFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The player's settings file for the test: `text` in `home`/wavelux.ini.
inline bool UseSettings(const QString& home, const QByteArray& text) {
    const QString path = home + QStringLiteral("/wavelux.ini");
    if (!WriteTestFile(path, text))
        return false;
    qputenv("WAVELUX_CONFIG", path.toLocal8Bit());
    return true;
}

// Settings that take the catalogue from `primary`, with no fallback unless given.
inline QByteArray CatalogueSettings(const QString& primary, const QString& fallback = QString()) {
    return "[catalogue]\nprimary_host=" + primary.toLatin1() +
           "\nfallback_host=" + fallback.toLatin1() + "\npassword=1234567\n";
}

// One user station, in the user-station file's form.
inline bool WriteOneUserStation(const QString& home) {
    return WriteTestFile(PrivateDataFolder(home) + QStringLiteral("mychanel.txt"),
                         "Mine|http://127.0.0.1:9/mine~def.jpg\r\n");
}

} // namespace wavelux::test
