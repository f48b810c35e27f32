/*
 * Checks Configuration: Locate picks which INI file to use, FromFile reads its sections into texts
 * by ConfigKey, and PublisherKey and ShutdownCommand check and split their values. Locate takes
 * the environment path whenever one is given, then wavelux.ini in the executable's folder if it
 * exists, and else the system path. Host values lose trailing slashes while link values keep their
 * text, and a missing file leaves every value empty. Each case writes its file under dir_ with a
 * name of its own.
 */
#include "platform/Configuration.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace wavelux;

class TestConfiguration : public QObject {
    Q_OBJECT

private slots:
    void lookupOrder_data();
    void lookupOrder();
    void everyKeyIsRead();
    void missingFileDisablesEverything();
    void publisherKey_data();
    void publisherKey();
    void shutdownCommand_data();
    void shutdownCommand();

private:
    // Each case writes a file of its own: the INI reader caches by path.
    QString Write(const QString& name, const QByteArray& text) {
        // Returns the path even when the file could not be written.
        const QString path = dir_.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
        return path;
    }
    QTemporaryDir dir_;
};

void TestConfiguration::lookupOrder_data() {
    QTest::addColumn<bool>("envSet");
    QTest::addColumn<bool>("besideExists");
    QTest::addColumn<QString>("expected");
    QTest::newRow("environment wins") << true << true << QStringLiteral("env.ini");
    // The environment path wins even though no such file exists.
    QTest::newRow("environment even when missing") << true << false << QStringLiteral("env.ini");
    QTest::newRow("beside the executable") << false << true << QStringLiteral("bin/wavelux.ini");
    // The system path is returned without a check: etc/wavelux.ini is never created.
    QTest::newRow("system file") << false << false << QStringLiteral("etc/wavelux.ini");
}

void TestConfiguration::lookupOrder() {
    QFETCH(bool, envSet);
    QFETCH(bool, besideExists);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("bin")));
    if (besideExists) {
        QFile beside(dir.filePath(QStringLiteral("bin/wavelux.ini")));
        QVERIFY(beside.open(QIODevice::WriteOnly));
    }
    const QString env = envSet ? dir.filePath(QStringLiteral("env.ini")) : QString();
    QCOMPARE(Configuration::Locate(env, dir.filePath(QStringLiteral("bin")),
                                   dir.filePath(QStringLiteral("etc/wavelux.ini"))),
             dir.filePath(expected));
}

void TestConfiguration::everyKeyIsRead() {
    const QString path = Write(QStringLiteral("all.ini"), R"([catalogue]
primary_host=http://127.0.0.1:8080/
fallback_host=http://127.0.0.1:8081//
password=0012345
[news]
host=http://news.example
[version]
host=http://version.example
[update]
host=https://update.example:8443/
publisher_key=
[links]
site=https://site.example/
web_search=https://search.example
video_search=https://video.example
share_page=https://site.example/share?id=1&x=y
share_facebook=https://f.example/sharer.php
share_google=https://g.example/share
share_vk=https://vk.example/share.php
share_odnoklassniki=https://ok.example/offer
share_twitter=https://t.example/intent/tweet
share_mail=https://mail.example/share/url
vk_group=https://vk.example/group
twitter_account=https://t.example/account
[system]
shutdown_command=systemctl poweroff
)");
    const Configuration config = Configuration::FromFile(path);
    // Hosts lose trailing slashes, "//" included, and keep their port; a link such as site keeps
    // its slash; the password keeps its leading zeros; an empty publisher_key reads as an empty
    // text.
    const std::pair<ConfigKey, const char*> expected[] = {
        {ConfigKey::CataloguePrimaryHost, "http://127.0.0.1:8080"},
        {ConfigKey::CatalogueFallbackHost, "http://127.0.0.1:8081"},
        {ConfigKey::CataloguePassword, "0012345"},
        {ConfigKey::NewsHost, "http://news.example"},
        {ConfigKey::VersionHost, "http://version.example"},
        {ConfigKey::UpdateHost, "https://update.example:8443"},
        {ConfigKey::UpdatePublisherKey, ""},
        {ConfigKey::LinkSite, "https://site.example/"},
        {ConfigKey::LinkWebSearch, "https://search.example"},
        {ConfigKey::LinkVideoSearch, "https://video.example"},
        {ConfigKey::LinkSharePage, "https://site.example/share?id=1&x=y"},
        {ConfigKey::LinkShareFacebook, "https://f.example/sharer.php"},
        {ConfigKey::LinkShareGoogle, "https://g.example/share"},
        {ConfigKey::LinkShareVk, "https://vk.example/share.php"},
        {ConfigKey::LinkShareOdnoklassniki, "https://ok.example/offer"},
        {ConfigKey::LinkShareTwitter, "https://t.example/intent/tweet"},
        {ConfigKey::LinkShareMail, "https://mail.example/share/url"},
        {ConfigKey::LinkVkGroup, "https://vk.example/group"},
        {ConfigKey::LinkTwitterAccount, "https://t.example/account"},
        {ConfigKey::ShutdownCommand, "systemctl poweroff"},
    };
    for (const auto& [key, text] : expected)
        QCOMPARE(config.Text(key), QString::fromUtf8(text));
}

void TestConfiguration::missingFileDisablesEverything() {
    const Configuration config =
        Configuration::FromFile(dir_.filePath(QStringLiteral("nowhere.ini")));
    // A missing file is no error: every text is empty, as are the key and the command.
    QVERIFY(config.Text(ConfigKey::CataloguePrimaryHost).isEmpty());
    QVERIFY(config.Text(ConfigKey::CataloguePassword).isEmpty());
    QVERIFY(config.PublisherKey().isEmpty());
    QVERIFY(config.ShutdownCommand().isEmpty());
}

void TestConfiguration::publisherKey_data() {
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("expected");
    // 32 bytes of 0x7f, written in the file as base64.
    const QByteArray key(32, '\x7f');
    // The key must decode to exactly 32 bytes; 31 or 33 bytes give an empty key, as do text that
    // is not base64 and an empty value.
    QTest::newRow("32 bytes") << key.toBase64() << key;
    QTest::newRow("31 bytes") << key.left(31).toBase64() << QByteArray();
    QTest::newRow("33 bytes") << (key + 'x').toBase64() << QByteArray();
    QTest::newRow("not base64") << QByteArray("!!!!notbase64!!!") << QByteArray();
    QTest::newRow("missing") << QByteArray() << QByteArray();
}

void TestConfiguration::publisherKey() {
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, expected);
    // The data tag goes into the file name so each row reads a path of its own.
    const QString path =
        Write(QStringLiteral("key-%1.ini").arg(QString::fromLatin1(QTest::currentDataTag())),
              "[update]\npublisher_key=" + written + "\n");
    QCOMPARE(Configuration::FromFile(path).PublisherKey(), expected);
}

void TestConfiguration::shutdownCommand_data() {
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("default") << QByteArray("systemctl poweroff")
                             << QStringList{"systemctl", "poweroff"};
    // Double quotes group "/tmp/a b;c" into one argument and are removed; the semicolon stays
    // inside it.
    QTest::newRow("quoted argument") << QByteArray(R"("/usr/bin/touch" "/tmp/a b;c")")
                                     << QStringList{"/usr/bin/touch", "/tmp/a b;c"};
    QTest::newRow("shell signs stay text")
        << QByteArray("echo $(id) && rm") << QStringList{"echo", "$(id)", "&&", "rm"};
    // Nothing written gives an empty list.
    QTest::newRow("empty") << QByteArray() << QStringList{};
}

void TestConfiguration::shutdownCommand() {
    QFETCH(QByteArray, written);
    QFETCH(QStringList, expected);
    // Quoted in the file so that the INI reader leaves the text alone.
    QByteArray escaped = written;
    // Backslashes are doubled before quotes are escaped; the other order would double the
    // backslash just added, turning \" into \\" and ending the value early.
    escaped.replace('\\', "\\\\").replace('"', "\\\"");
    // The whole value sits between quotes in the file.
    const QString path =
        Write(QStringLiteral("shutdown-%1.ini").arg(QString::fromLatin1(QTest::currentDataTag())),
              "[system]\nshutdown_command=\"" + escaped + "\"\n");
    QCOMPARE(Configuration::FromFile(path).ShutdownCommand(), expected);
}

QTEST_GUILESS_MAIN(TestConfiguration)
#include "test_configuration.moc"
