// A real Icecast 2 server on loopback, fed by ffmpeg as its source, with the
// title changed through Icecast's admin interface.
#include "WaitBounds.h"
#include "audio/AudioLibrary.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <mutex>
#include <unistd.h>

using namespace wavelux;
using namespace wavelux::test;

namespace {

int FreePort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

} // namespace

class TestAudioIcecast : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void titleChangeReachesTheSync();

private:
    bool adminMetadata(const QByteArray& song);

    QTemporaryDir dir_;
    QProcess icecast_;
    QProcess source_;
    int port_ = 0;
};

void TestAudioIcecast::initTestCase() {
    const QString icecast = QStandardPaths::findExecutable("icecast2");
    if (icecast.isEmpty() || QStandardPaths::findExecutable("ffmpeg").isEmpty())
        QSKIP("icecast2 or ffmpeg is not installed");
    port_ = FreePort();
    // Icecast refuses to run as root; it changes to its package's user itself.
    const bool root = ::geteuid() == 0;
    QFile::setPermissions(dir_.path(), QFile::Permissions(0x7777));
    const QString changeOwner =
        root ? "<security><changeowner><user>icecast2</user><group>icecast</group></changeowner>"
               "</security>"
             : "";
    QFile conf(dir_.filePath("icecast.xml"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write(
        QStringLiteral("<icecast><limits><sources>2</sources></limits>"
                       "<authentication><source-password>srcpw</source-password>"
                       "<admin-user>admin</admin-user><admin-password>adminpw</admin-password>"
                       "</authentication><hostname>127.0.0.1</hostname>"
                       "<listen-socket><port>%1</port><bind-address>127.0.0.1</bind-address>"
                       "</listen-socket><fileserve>0</fileserve>"
                       "<paths><logdir>%2</logdir><webroot>/usr/share/icecast2/web</webroot>"
                       "<adminroot>/usr/share/icecast2/admin</adminroot></paths>"
                       "<logging><errorlog>-</errorlog><loglevel>1</loglevel></logging>%3"
                       "</icecast>")
            .arg(port_)
            .arg(dir_.path(), changeOwner)
            .toUtf8());
    conf.close();
    QFile::setPermissions(conf.fileName(), QFile::Permissions(0x4444));
    icecast_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    icecast_.start(icecast, {"-c", conf.fileName()});
    QVERIFY(icecast_.waitForStarted(bound::kProcessMs));
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, quint16(port_));
            return s.waitForConnected(200);
        }(),
        bound::kProcessMs);
    source_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    source_.start("ffmpeg",
                  {"-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                   "sine=frequency=1000:sample_rate=44100", "-ac", "2", "-c:a", "libmp3lame",
                   "-b:a", "128k", "-content_type", "audio/mpeg", "-f", "mp3",
                   QStringLiteral("icecast://source:srcpw@127.0.0.1:%1/live").arg(port_)});
    QVERIFY(source_.waitForStarted(bound::kProcessMs));
    // Icecast takes the title once ffmpeg, its source, has connected.
    QTRY_VERIFY_WITH_TIMEOUT(adminMetadata("First - Song"), bound::kProcessMs);
}

void TestAudioIcecast::cleanupTestCase() {
    source_.terminate();
    source_.waitForFinished(bound::kProcessMs);
    icecast_.terminate();
    icecast_.waitForFinished(bound::kProcessMs);
}

bool TestAudioIcecast::adminMetadata(const QByteArray& song) {
    // Without a charset parameter Icecast passes the bytes through as they are.
    QNetworkAccessManager nam;
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1/admin/metadata?mount=/live&mode=updinfo&song=")
                 .arg(port_) +
             QString::fromLatin1(QUrl::toPercentEncoding(song))));
    request.setRawHeader("Authorization", "Basic " + QByteArray("admin:adminpw").toBase64());
    QNetworkReply* reply = nam.get(request);
    const bool ok = QTest::qWaitFor([&] { return reply->isFinished(); }, bound::kRequestMs) &&
                    reply->error() == QNetworkReply::NoError &&
                    reply->readAll().contains("Metadata update successful");
    reply->deleteLater();
    return ok;
}

void TestAudioIcecast::titleChangeReachesTheSync() {
    AudioLibrary audio;
    QVERIFY(audio.Init(-1, 44100, 0));
    audio.SetAgent("zoraroruzirodeder");
    audio.SetConfig(AudioConfig::NetBuffer, 2000);
    const AudioHandle h =
        audio.StreamCreateURL(QStringLiteral("http://127.0.0.1:%1/live").arg(port_).toStdString(),
                              0, kStreamStatus | kStreamBlock | kStreamAutofree, nullptr);
    QVERIFY2(h, qPrintable(QString::number(int(AudioLibrary::ErrorGetCode()))));
    std::mutex m;
    std::vector<std::string> titles;
    audio.ChannelSetSync(h, SyncType::Meta, 0, [&](AudioHandle, AudioHandle channel, auto) {
        const auto text = audio.ChannelGetTags(channel, TagType::Meta);
        std::lock_guard lock(m);
        titles.push_back(text.value_or(""));
    });
    QVERIFY(audio.ChannelPlay(h));
    QTRY_COMPARE_WITH_TIMEOUT(audio.ChannelGetTags(h, TagType::Meta).value_or(""),
                              std::string("StreamTitle='First - Song';"), bound::kOpeningMs);
    QVERIFY(adminMetadata("Second 'quoted'"));
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            std::lock_guard lock(m);
            return !titles.empty() && titles.back() == "StreamTitle='Second 'quoted'';";
        }(),
        bound::kOpeningMs);
    if (!titles.empty())
        qInfo() << QByteArray::fromStdString(titles.back()).toHex(' ');
    QCOMPARE(audio.ChannelIsActive(h), ActiveState::Playing);
    float bins[kFft256Bins];
    QCOMPARE(audio.ChannelGetData(h, bins, kDataFft256), 512);
    QVERIFY(bins[6] > 0.05f || bins[5] > 0.05f);
    QVERIFY(audio.StreamFree(h));
}

QTEST_GUILESS_MAIN(TestAudioIcecast)
#include "test_audio_icecast.moc"
