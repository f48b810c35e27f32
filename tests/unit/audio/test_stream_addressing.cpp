// Playlists, proxy texts and the source caps chosen from a Content-Type.
#include "audio/PlaylistResolver.h"
#include "audio/ProxySetting.h"
#include "audio/StreamPipeline.h"

#include <QTest>

using namespace wavelux;

class TestStreamAddressing : public QObject {
    Q_OBJECT
private slots:
    void playlistEntry_data();
    void playlistEntry();
    void playlistDetection_data();
    void playlistDetection();
    void proxy_data();
    void proxy();
    void capsFromContentType_data();
    void capsFromContentType();
};

// firstEntry is expected to return the first http or https address. For pls the File number orders
// the entries, not their place in the text, and entries with other schemes or local paths are
// passed over.
void TestStreamAddressing::playlistEntry_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("entry");
    QTest::newRow("pls") << "[playlist]\r\nNumberOfEntries=2\r\nFile1=http://a/1\r\nTitle1=x\r\n"
                            "File2=http://a/2\r\n"
                         << "http://a/1";
    QTest::newRow("pls out of order") << "[playlist]\nFile2=http://a/2\nFile1=https://a/1\n"
                                      << "https://a/1";
    QTest::newRow("pls first entry not http") << "[playlist]\nFile1=mms://a/1\nFile2=http://a/2\n"
                                              << "http://a/2";
    QTest::newRow("m3u") << "#EXTM3U\n#EXTINF:-1,Radio\nhttp://b/stream\nhttp://b/other\n"
                         << "http://b/stream";
    // The scheme is matched whatever its case, and the local path and file address before it are
    // skipped.
    QTest::newRow("m3u with local files first") << "/home/x.mp3\nfile:///y\nHTTP://c/z\n"
                                                << "HTTP://c/z";
    // With no usable entry there is no value, which the comparison reads as an empty string.
    QTest::newRow("nothing usable") << "[playlist]\nFile1=rtsp://x\n"
                                    << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestStreamAddressing::playlistEntry() {
    QFETCH(QString, body);
    QFETCH(QString, entry);
    const auto got = PlaylistResolver::firstEntry(body.toStdString());
    // value_or makes an absent result and an empty address compare alike.
    QCOMPARE(QString::fromStdString(got.value_or("")), entry);
}

// Each row gives the answer's Content-Type, the requested address, the expected verdict and the
// first body bytes, if any.
void TestStreamAddressing::playlistDetection_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("playlist");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("pls type") << "audio/x-scpls"
                              << "http://a/listen" << true << QByteArray();
    QTest::newRow("m3u type, charset") << "audio/x-mpegurl; charset=utf-8"
                                       << "http://a/x" << true << QByteArray();
    // The extension is matched in the path whatever its case and with the query ignored, and a
    // text/plain type does not stop it.
    QTest::newRow("path .pls, text type") << "text/plain"
                                          << "http://a/radio.PLS?x=1" << true << QByteArray();
    QTest::newRow("path .m3u") << ""
                               << "http://a/radio.m3u" << true << QByteArray();
    QTest::newRow("mp3 stream") << "audio/mpeg"
                                << "http://a/stream" << false << QByteArray();
    // An extension that appears only in the query does not make a playlist.
    QTest::newRow("pls in the query only") << "audio/mpeg"
                                           << "http://a/s?f=.pls" << false << QByteArray();
    // The answer's type beats the address.
    QTest::newRow(".m3u answering audio/mpeg") << "audio/mpeg"
                                               << "http://a/radio.m3u" << false << QByteArray();
    QTest::newRow(".pls answering audio/aacp") << "audio/aacp"
                                               << "http://a/radio.pls" << false << QByteArray();
    // An explicit type that is not a playlist type wins over the extension, and that includes
    // text/html.
    QTest::newRow(".pls answering text/html") << "text/html"
                                              << "http://a/radio.pls" << false << QByteArray();
    // A vague type leaves the decision to the extension, here backed by a playlist body.
    QTest::newRow("vague type, .pls, playlist text")
        << "application/octet-stream"
        << "http://a/radio.pls" << true << QByteArray("[playlist]\nFile1=http://b/\n");
    QTest::newRow("type in capitals") << "Audio/X-MpegURL"
                                      << "http://a/x" << true << QByteArray("#EXTM3U\n");
    // A body that starts like audio is audio, whatever the rest says.
    QTest::newRow("mp3 frame behind .m3u")
        << "text/plain"
        << "http://a/listen.m3u" << false << QByteArray("\xff\xfb\x90\x64", 4);
    QTest::newRow("ID3 behind .pls") << ""
                                     << "http://a/x.pls" << false << QByteArray("ID3\x04");
    QTest::newRow("Ogg behind m3u type") << "audio/x-mpegurl"
                                         << "http://a/x" << false << QByteArray("OggS");
    QTest::newRow("ADTS behind .m3u8")
        << "application/octet-stream"
        << "http://a/x.m3u8" << false << QByteArray("\xff\xf1\x50\x80", 4);
    QTest::newRow("FLAC behind .pls") << ""
                                      << "http://a/x.pls" << false << QByteArray("fLaC");
    // A single 0xff byte followed by text is not taken for the start of audio, so the extension
    // decides.
    QTest::newRow("no frame: 0xff then text")
        << "text/plain"
        << "http://a/x.m3u" << true << QByteArray("\xff#EXTM3U");
}

void TestStreamAddressing::playlistDetection() {
    QFETCH(QString, type);
    QFETCH(QString, url);
    QFETCH(bool, playlist);
    QFETCH(QByteArray, body);
    // The view carries the explicit size, so every byte up to it counts even if one is zero. An
    // empty QByteArray gives an empty view.
    QCOMPARE(PlaylistResolver::isPlaylist(type.toStdString(), url.toStdString(),
                                          std::string_view(body.constData(), body.size())),
             playlist);
}

void TestStreamAddressing::proxy_data() {
    QTest::addColumn<bool>("none");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    using M = ProxySetting::Mode;
    // A none row passes no text at all, unlike an empty text, which selects the environment. A
    // dash stands for an absent login or password through value_or.
    QTest::newRow("none") << true << "" << int(M::None) << ""
                          << "-"
                          << "-";
    QTest::newRow("environment") << false << "" << int(M::Environment) << ""
                                 << "-"
                                 << "-";
    QTest::newRow("address") << false << "10.0.0.1:3128" << int(M::Explicit) << "10.0.0.1:3128"
                             << "-"
                             << "-";
    QTest::newRow("all four") << false << "bob:secret@proxy:8080" << int(M::Explicit)
                              << "proxy:8080"
                              << "bob"
                              << "secret";
    // Credentials with no host after them keep the environment mode but still carry the login and
    // password.
    QTest::newRow("credentials alone") << false << "bob:secret@" << int(M::Environment) << ""
                                       << "bob"
                                       << "secret";
    // The expected split takes the address after the last '@' and the login before the first ':',
    // which leaves p@ss:w@rd as the password.
    QTest::newRow("@ and : in the password")
        << false << "bob:p@ss:w@rd@h:1" << int(M::Explicit) << "h:1"
        << "bob"
        << "p@ss:w@rd";
}

void TestStreamAddressing::proxy() {
    QFETCH(bool, none);
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(QString, address);
    QFETCH(QString, login);
    QFETCH(QString, password);
    // std::nullopt and an empty string must reach parse as different inputs.
    const auto p = ProxySetting::parse(none ? std::nullopt : std::optional(text.toStdString()));
    QCOMPARE(int(p.mode), mode);
    QCOMPARE(QString::fromStdString(p.address), address);
    QCOMPARE(QString::fromStdString(p.login.value_or("-")), login);
    QCOMPARE(QString::fromStdString(p.password.value_or("-")), password);
}

// Each row maps a Content-Type to the caps string capsForContentType is expected to return. An
// empty string is expected where the row names say typefinding decides.
void TestStreamAddressing::capsFromContentType_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("caps");
    QTest::newRow("mp3") << "audio/mpeg"
                         << "audio/mpeg, mpegversion=(int)1";
    // Case, and any parameters after the semicolon, are expected to be ignored.
    QTest::newRow("mp3, upper case, parameters") << "Audio/MPEG; charset=x"
                                                 << "audio/mpeg, mpegversion=(int)1";
    // Both aacp and aac map to mpegversion 4, while mp3 maps to mpegversion 1.
    QTest::newRow("aac+") << "audio/aacp"
                          << "audio/mpeg, mpegversion=(int)4";
    QTest::newRow("aac") << "audio/aac"
                         << "audio/mpeg, mpegversion=(int)4";
    QTest::newRow("ogg") << "application/ogg"
                         << "application/ogg";
    QTest::newRow("unknown: typefind") << "application/octet-stream"
                                       << "";
    QTest::newRow("none: typefind") << ""
                                    << "";
}

void TestStreamAddressing::capsFromContentType() {
    QFETCH(QString, type);
    QFETCH(QString, caps);
    QCOMPARE(QString::fromStdString(StreamPipeline::capsForContentType(type.toStdString())), caps);
}

QTEST_APPLESS_MAIN(TestStreamAddressing)
#include "test_stream_addressing.moc"
