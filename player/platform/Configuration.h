#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace wavelux {

// Values that are built in nowhere: the wavelux.ini of the installation. A
// missing value is empty and disables what needs it. Loaded once; read-only
// afterwards, so any thread may read it.
enum class ConfigKey {
    CataloguePrimaryHost,
    CatalogueFallbackHost,
    CataloguePassword,
    NewsHost,
    VersionHost,
    UpdateHost,
    UpdatePublisherKey,
    LinkSite,
    LinkWebSearch,
    LinkVideoSearch,
    LinkSharePage,
    LinkShareFacebook,
    LinkShareGoogle,
    LinkShareVk,
    LinkShareOdnoklassniki,
    LinkShareTwitter,
    LinkShareMail,
    LinkVkGroup,
    LinkTwitterAccount,
    ShutdownCommand,
};

class Configuration {
public:
    // $WAVELUX_CONFIG when set, else wavelux.ini beside the executable when it
    // exists, else /etc/wavelux/wavelux.ini.
    static QString Locate();
    static QString Locate(const QString& fromEnvironment, const QString& executableDir,
                          const QString& systemPath);

    // The configuration of this process, read from Locate() on first use.
    static const Configuration& Current();

    Configuration() = default;
    // A file that is missing or unreadable gives an empty configuration.
    static Configuration FromFile(const QString& path);

    // The value as written; host addresses without trailing slashes, so that
    // the fixed paths can be appended.
    QString Text(ConfigKey key) const;
    // The updater's Ed25519 public key: 32 bytes, or empty when missing or malformed.
    QByteArray PublisherKey() const;
    // The shutdown command split into program and arguments, never through a shell.
    QStringList ShutdownCommand() const;

private:
    QHash<ConfigKey, QString> values_;
};

} // namespace wavelux
