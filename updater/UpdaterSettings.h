#pragma once

#include <QByteArray>
#include <QString>

namespace wavelux {

// The updater's own values of wavelux.ini: the [update] host and the
// publisher's Ed25519 key. Read once at start on the main thread.
struct UpdaterSettings {
    QString host;            // base address without trailing slashes; empty: not configured
    QByteArray publisherKey; // 32 bytes; empty when missing or malformed

    // $WAVELUX_CONFIG when set, else wavelux.ini in `programFolder` when it
    // exists, else /etc/wavelux/wavelux.ini.
    static QString IniPath(const QString& programFolder);
    static UpdaterSettings Read(const QString& iniPath);
};

} // namespace wavelux
