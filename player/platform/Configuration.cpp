/*
 * Reads the installation's ini file once into a key-to-text table and serves views of it: the raw
 * text, the decoded publisher key and the split shutdown command. Locate picks the file, FromFile
 * maps each known key to its ini path, and Current caches the result for the life of the process.
 */
#include "platform/Configuration.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

namespace wavelux {
namespace {

// Ties a key to its ini path; isHost marks values whose trailing slashes are stripped.
struct KeyPlace {
    ConfigKey key;
    const char* path;
    bool isHost;
};

constexpr KeyPlace KeyPlaces[] = {
    {ConfigKey::CataloguePrimaryHost, "catalogue/primary_host", true},
    {ConfigKey::CatalogueFallbackHost, "catalogue/fallback_host", true},
    {ConfigKey::CataloguePassword, "catalogue/password", false},
    {ConfigKey::NewsHost, "news/host", true},
    {ConfigKey::VersionHost, "version/host", true},
    {ConfigKey::UpdateHost, "update/host", true},
    {ConfigKey::UpdatePublisherKey, "update/publisher_key", false},
    {ConfigKey::LinkSite, "links/site", false},
    {ConfigKey::LinkWebSearch, "links/web_search", false},
    {ConfigKey::LinkVideoSearch, "links/video_search", false},
    {ConfigKey::LinkSharePage, "links/share_page", false},
    {ConfigKey::LinkShareFacebook, "links/share_facebook", false},
    {ConfigKey::LinkShareGoogle, "links/share_google", false},
    {ConfigKey::LinkShareVk, "links/share_vk", false},
    {ConfigKey::LinkShareOdnoklassniki, "links/share_odnoklassniki", false},
    {ConfigKey::LinkShareTwitter, "links/share_twitter", false},
    {ConfigKey::LinkShareMail, "links/share_mail", false},
    {ConfigKey::LinkVkGroup, "links/vk_group", false},
    {ConfigKey::LinkTwitterAccount, "links/twitter_account", false},
    {ConfigKey::ShutdownCommand, "system/shutdown_command", false},
};

constexpr int PublisherKeySize = 32;

} // namespace

QString Configuration::Locate() {
    // Without an application object the executable folder is unknown, so the candidate beside the
    // executable is skipped.
    const QString besideExecutable =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return Locate(qEnvironmentVariable("WAVELUX_CONFIG"), besideExecutable,
                  QStringLiteral("/etc/wavelux/wavelux.ini"));
}

QString Configuration::Locate(const QString& fromEnvironment, const QString& executableDir,
                              const QString& systemPath) {
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString beside = executableDir + QStringLiteral("/wavelux.ini");
    // An empty folder would give "/wavelux.ini" at the root, so it is not tried. The system path
    // is returned even when it does not exist, and FromFile then yields an empty configuration.
    if (!executableDir.isEmpty() && QFileInfo(beside).isFile())
        return beside;
    return systemPath;
}

const Configuration& Configuration::Current() {
    // A function-local static is initialised once, thread-safely, on the first call; later changes
    // to the file or the environment are not seen.
    static const Configuration current = FromFile(Locate());
    return current;
}

Configuration Configuration::FromFile(const QString& path) {
    Configuration config;
    if (!QFileInfo(path).isReadable())
        return config;
    QSettings ini(path, QSettings::IniFormat);
    for (const KeyPlace& place : KeyPlaces) {
        // An unquoted value with commas comes back as a list.
        const QVariant raw = ini.value(QLatin1String(place.path));
        QString value = (raw.typeId() == QMetaType::QStringList ? raw.toStringList().join(u',')
                                                                : raw.toString())
                            .trimmed();
        while (place.isHost && value.endsWith(u'/'))
            value.chop(1);
        // Empty values are not stored, so Text returns an empty string for them, exactly as for
        // absent keys.
        if (!value.isEmpty())
            config.values_.insert(place.key, value);
    }
    return config;
}

QString Configuration::Text(ConfigKey key) const {
    return values_.value(key);
}

QByteArray Configuration::PublisherKey() const {
    const auto decoded = QByteArray::fromBase64Encoding(
        Text(ConfigKey::UpdatePublisherKey).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Invalid Base64 or a length other than 32 bytes gives an empty key, never a partial one.
    if (!decoded || decoded.decoded.size() != PublisherKeySize)
        return {};
    return decoded.decoded;
}

QStringList Configuration::ShutdownCommand() const {
    return QProcess::splitCommand(Text(ConfigKey::ShutdownCommand));
}

} // namespace wavelux
