/*
 * Finds the updater's ini file and reads its host and publisher key. IniPath picks which file to
 * use, and Read turns a path into settings. Any unusable value is left empty rather than reported
 * as an error.
 */
#include "UpdaterSettings.h"

#include "SignatureTrailer.h"

#include <QFileInfo>
#include <QSettings>

namespace wavelux {

QString UpdaterSettings::IniPath(const QString& programFolder) {
    // The environment path wins even when no such file exists, and Read then returns empty
    // settings.
    if (const QString chosen = qEnvironmentVariable("WAVELUX_CONFIG"); !chosen.isEmpty())
        return chosen;
    const QFileInfo beside(programFolder + QStringLiteral("/wavelux.ini"));
    return beside.isFile() ? beside.filePath() : QStringLiteral("/etc/wavelux/wavelux.ini");
}

UpdaterSettings UpdaterSettings::Read(const QString& iniPath) {
    UpdaterSettings settings;
    // A missing or unreadable file gives default settings with both fields empty.
    if (!QFileInfo(iniPath).isReadable())
        return settings;
    const QSettings ini(iniPath, QSettings::IniFormat);
    QString host = ini.value(QStringLiteral("update/host")).toString().trimmed();
    while (host.endsWith(u'/'))
        host.chop(1);
    settings.host = host;
    const auto key = QByteArray::fromBase64Encoding(
        ini.value(QStringLiteral("update/publisher_key")).toString().trimmed().toLatin1(),
        QByteArray::AbortOnBase64DecodingErrors);
    // A decoding error or any length other than PublisherKeySize leaves publisherKey empty.
    if (key && key.decoded.size() == qsizetype(PublisherKeySize))
        settings.publisherKey = key.decoded;
    return settings;
}

} // namespace wavelux
