// Streams through a real HTTP proxy (tinyproxy with Basic authentication).
#include "AudioTestConfig.h"
#include "IcyServer.h"
#include "WaitBounds.h"
#include "audio/AudioLibrary.h"

#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace wavelux;
using namespace wavelux::test;

namespace {

// tinyproxy takes letters and digits only; "@" and ":" in credentials are the unit tests' part.
const char* const kLogin = "wave";
const char* const kPassword = "s3cretpw";

} // namespace

class TestAudioProxy : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void proxy_data();
    void proxy();

private:
    QTemporaryDir dir_;
    QProcess tinyproxy_;
    int proxyPort_ = 0;
    std::unique_ptr<IcyServer> server_;
    AudioLibrary audio_;
};

void TestAudioProxy::initTestCase() {
    server_ = std::make_unique<IcyServer>(
        Config({{"mp3", Sound("mp3", 1000, 3)}}, {{"/mp3", Stream("mp3", "audio/mpeg")}}),
        IcyServerScript());
    QVERIFY(server_->ok());
    proxyPort_ = ClosedPort();
    QFile conf(dir_.filePath("tinyproxy.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write(QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\n"
                              "Allow 127.0.0.1\nBasicAuth %2 %3\nUser nobody\nGroup nogroup\n"
                              "LogLevel Connect\n")
                   .arg(proxyPort_)
                   .arg(kLogin, kPassword)
                   .toUtf8());
    conf.close();
    tinyproxy_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tinyproxy_.start("tinyproxy", {"-d", "-c", conf.fileName()});
    QVERIFY(tinyproxy_.waitForStarted(bound::kProcessMs));
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, quint16(proxyPort_));
            return s.waitForConnected(200);
        }(),
        bound::kProcessMs);
    QVERIFY(audio_.Init(-1, 44100, 0));
    audio_.SetAgent("zoraroruzirodeder");
    audio_.SetConfig(AudioConfig::NetTimeout, 3000);
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
}

void TestAudioProxy::cleanupTestCase() {
    audio_.Free();
    tinyproxy_.terminate();
    tinyproxy_.waitForFinished(bound::kProcessMs);
}

void TestAudioProxy::proxy_data() {
    QTest::addColumn<bool>("none");
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("environment"); // http_proxy names the proxy
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("viaProxy");
    const QString address = QStringLiteral("127.0.0.1:%1").arg(proxyPort_);
    const QString credentials = QStringLiteral("%1:%2@").arg(kLogin, kPassword);
    QTest::newRow("login:password@host:port")
        << false << credentials + address << false << int(AudioError::Ok) << true;
    // tinyproxy answers wrong credentials with 401, missing ones with 407.
    QTest::newRow("wrong password") << false << QStringLiteral("wave:nope@") + address << false
                                    << int(AudioError::HttpStatus) << false;
    QTest::newRow("no credentials") << false << address << false << int(AudioError::Proxy) << false;
    QTest::newRow("login:password@ with the environment's proxy")
        << false << credentials << true << int(AudioError::Ok) << true;
    QTest::newRow("empty: the environment's proxy, no credentials")
        << false << QString() << true << int(AudioError::Proxy) << false;
    QTest::newRow("none: direct despite the environment")
        << true << QString() << true << int(AudioError::Ok) << false;
}

void TestAudioProxy::proxy() {
    QFETCH(bool, none);
    QFETCH(QString, option);
    QFETCH(bool, environment);
    QFETCH(int, error);
    QFETCH(bool, viaProxy);
    if (environment)
        qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(proxyPort_).toUtf8());
    else
        qunsetenv("http_proxy");
    audio_.SetProxy(none ? std::nullopt : std::optional(option.toStdString()));
    const int before = server_->requestsFor("/mp3").size();
    const AudioHandle h =
        audio_.StreamCreateURL(server_->url("/mp3").toStdString(), 0, kStreamBlock, nullptr);
    QCOMPARE(int(AudioLibrary::ErrorGetCode()), error);
    if (h)
        QVERIFY(audio_.StreamFree(h));
    const auto requests = server_->requestsFor("/mp3");
    QCOMPARE(requests.size(), before + (error == int(AudioError::Ok) ? 1 : 0));
    if (requests.size() > before) {
        const auto headers = requests.last().toObject().value("headers").toObject();
        QCOMPARE(headers.contains("via"), viaProxy);
        QCOMPARE(requests.last().toObject().value("user_agent").toString(),
                 QString("zoraroruzirodeder"));
        QVERIFY(!headers.contains("proxy-authorization")); // the proxy keeps the credentials
    }
    qunsetenv("http_proxy");
}

QTEST_GUILESS_MAIN(TestAudioProxy)
#include "test_audio_proxy.moc"
