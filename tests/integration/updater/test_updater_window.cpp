// The updater's window in this process: texts, layout, progress display, and
// the buttons before and during a download from a loopback server into a
// folder of the test's own.
#include "FUpdater.h"
#include "FileContents.h"
#include "LoopbackHttpServer.h"
#include "SignatureTrailer.h"
#include "UpdaterAutomation.h"
#include "WaitBounds.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sodium.h>

using namespace wavelux;
using wavelux::test::FileBytes;
using wavelux::test::LoopbackHttpServer;
using wavelux::test::ScriptedResponse;
using wavelux::test::WriteFileBytes;
namespace bound = wavelux::test::bound;

namespace {

constexpr char UpdatePath[] = "/player/player_win/update/WAVELUX.exe";

// The download files and kept programs in `folder`.
QStringList Leftovers(const QString& folder) {
    // Matches the plain and suffixed download names and the kept old program. The match is
    // case-sensitive, so "wavelux.tmp.x" is not listed. QDir::Files leaves directories out, and
    // Hidden and System let hidden entries and dangling links count too.
    return QDir(folder).entryList({"WAVELUX.tmp*", "WAVELUX.old"},
                                  QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive);
}

} // namespace

// Each slot builds its own TUpdate over a fresh temporary folder. The key pair made in
// initTestCase signs every served build, and Place hands its public half to the updater.
class TestUpdaterWindow : public QObject {
    Q_OBJECT

    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, 0);
    // Both keys start as zero-filled buffers of libsodium's sizes and get their bytes only in
    // initTestCase, so no build can be signed before that slot has run.
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, 0);

    // Signs the image together with a tag using secretKey. The default tag is one version above
    // the builtVersionTag that Place sets, which makes it the build that the successful updates
    // install.
    QByteArray SignedBuild(const QByteArray& image, const char* tag = "Wavelux_4.0.5") const {
        const auto trailer = MakeSignatureTrailer(
            std::span(reinterpret_cast<const unsigned char*>(image.constData()),
                      size_t(image.size())),
            tag,
            std::span(reinterpret_cast<const unsigned char*>(secretKey.constData()),
                      size_t(secretKey.size())));
        // The served file is the image followed by the trailer bytes, so serving the image alone
        // gives the "unsigned" fault.
        return image +
               QByteArray(reinterpret_cast<const char*>(trailer.data()), qsizetype(trailer.size()));
    }

    // Every window under test gets the temporary folder as its program folder, the given host and
    // the test's public key. Fault rows change single fields of the result afterwards.
    UpdaterPlace Place(const QTemporaryDir& dir, const QString& host) const {
        UpdaterPlace place;
        place.programFolder = dir.path();
        place.runtimeFolder = dir.filePath(QStringLiteral("runtime")); // no player runs there
        place.settings.host = host;
        place.settings.publisherKey = publicKey;
        place.builtVersionTag = "Wavelux_4.0.4";
        return place;
    }

    // Presses `button` from inside the running transfer, once `when` holds.
    static void PressDuring(QPushButton* button, std::function<bool()> when) {
        // The button is the timer's parent, so the timer lives no longer than the button. Polling
        // every 20 ms only reaches the button if the transfer runs the event loop inside
        // Closeandter->click(), which returns only after the transfer has stopped.
        auto* timer = new QTimer(button);
        QObject::connect(timer, &QTimer::timeout, button, [=] {
            if (!when())
                return;
            // Stopping and scheduling deletion before the click makes the press happen once, even
            // if the click re-enters the event loop while another timeout is due.
            timer->stop();
            timer->deleteLater();
            button->click();
        });
        timer->start(20);
    }

private slots:
    void initTestCase() {
        // sodium_init must succeed before crypto_sign_keypair is called; a negative result fails
        // the whole run here.
        QVERIFY(sodium_init() >= 0);
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
        // Message boxes close by themselves; Update is never pressed by itself here.
        qputenv(UpdaterAutomationVariable, "1");
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
    }

    // Russian is expected with no argument, with "", or with exactly "ru". "RU" shows the match is
    // case-sensitive, and {"de", "ru"} stays English, so only the first argument decides.
    void texts_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("russian");
        QTest::newRow("no argument") << QStringList() << true;
        QTest::newRow("ru") << QStringList{"ru"} << true;
        QTest::newRow("empty argument") << QStringList{""} << true;
        QTest::newRow("en") << QStringList{"en"} << false;
        QTest::newRow("RU in capitals") << QStringList{"RU"} << false;
        QTest::newRow("other") << QStringList{"de", "ru"} << false;
    }
    void texts() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, russian);
        QTemporaryDir dir;
        // Nothing listens on port 9 and nothing is fetched here: the constructor alone must set
        // the texts and UpdateUrl.
        TUpdate window(arguments, Place(dir, "http://127.0.0.1:9"));
        QCOMPARE(window.Label3->text(), russian ? "Доступно обновление" : "Update available");
        QCOMPARE(window.Label2->text(), russian ? "Доступна новая версия!" : "A new version!");
        QCOMPARE(window.Closeandter->text(), russian ? "Обновить" : "Update");
        QCOMPARE(window.Button1->text(), russian ? "Отмена" : "Cancel");
        QCOMPARE(window.UpdateUrl, "http://127.0.0.1:9/player/player_win/update/WAVELUX.exe");
    }

    // Pins the window's pixel geometry and its state before any press: progress bar hidden, Label2
    // shown, CloseandterTag 0.
    void layout() {
        QTemporaryDir dir;
        TUpdate window({}, Place(dir, {}));
        QCOMPARE(window.size(), QSize(348, 118));
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(window.Rectangle1->size(), QSize(342, 113));
        QCOMPARE(window.Panel1->height(), 25);
        QCOMPARE(window.Label3->geometry(), QRect(151, -1, 155, 23));
        QCOMPARE(window.Button2->geometry(), QRect(312, 0, 22, 22));
        QCOMPARE(window.ProgressBar1->geometry(), QRect(12, 4, 309, 27));
        QCOMPARE(window.Closeandter->geometry(), QRect(14, 36, 148, 28));
        QCOMPARE(window.Button1->geometry(), QRect(171, 36, 150, 28));
        QVERIFY(window.ProgressBar1->isHidden());
        QVERIFY(!window.Label2->isHidden());
        QCOMPARE(window.CloseandterTag, 0);
    }

    // Halves round to even: 1/200 is 0.5 and gives 0, 3/200 is 1.5 and gives 2, and 5/200 is 2.5
    // and gives 2. Other values round to nearest, as 2/3 gives 67. The last row needs 64-bit
    // arithmetic, since both counts exceed a 32-bit int.
    void percentRounding_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        QTest::newRow("half of a million") << 500000LL << 1000000LL << 50;
        QTest::newRow("nothing") << 0LL << 1000LL << 0;
        QTest::newRow("all") << 1000LL << 1000LL << 100;
        QTest::newRow("0.5 to even 0") << 1LL << 200LL << 0;
        QTest::newRow("1.5 to even 2") << 3LL << 200LL << 2;
        QTest::newRow("2.5 to even 2") << 5LL << 200LL << 2;
        QTest::newRow("50.5 to even 50") << 101LL << 200LL << 50;
        QTest::newRow("99.5 to even 100") << 199LL << 200LL << 100;
        QTest::newRow("just above a half") << 1001LL << 2000LL << 50;
        QTest::newRow("just below a half") << 1009LL << 2000LL << 50;
        QTest::newRow("1/3") << 1LL << 3LL << 33;
        QTest::newRow("2/3") << 2LL << 3LL << 67;
        QTest::newRow("beyond 2 GiB") << 3000000000LL << 6000000000LL << 50;
    }
    void percentRounding() {
        QFETCH(qint64, count);
        QFETCH(qint64, total);
        QFETCH(int, percent);
        QCOMPARE(DownloadPercent(count, total), percent);
    }

    void progressDisplay() {
        QTemporaryDir dir;
        TUpdate window({}, Place(dir, {}));
        // IDHWorkBegin sets the total and IDHWork the bytes received so far. Label1 shows the
        // rounded percent followed by " %".
        window.IDHWorkBegin(1000000);
        window.IDHWork(500000);
        QCOMPARE(window.ProgressBar1->maximum(), 1000000);
        QCOMPARE(window.ProgressBar1->value(), 500000);
        QCOMPARE(window.Label1->text(), "50 %");
        window.IDHWork(1000000);
        QCOMPARE(window.Label1->text(), "100 %");
    }

    // A total of -1 or 0 counts as no announced size. The bar must turn busy (minimum and maximum
    // both 0) and Label1 stay empty, whatever count follows.
    void noAnnouncedSizeGivesABusyBar_data() {
        QTest::addColumn<qint64>("announced");
        QTest::newRow("none") << -1LL;
        QTest::newRow("zero") << 0LL;
    }
    void noAnnouncedSizeGivesABusyBar() {
        QFETCH(qint64, announced);
        QTemporaryDir dir;
        TUpdate window({}, Place(dir, {}));
        window.IDHWorkBegin(announced);
        window.IDHWork(12345);
        QCOMPARE(window.ProgressBar1->minimum(), 0);
        QCOMPARE(window.ProgressBar1->maximum(), 0);
        QCOMPARE(window.Label1->text(), QString());
    }

    // 6,000,000,000 does not fit QProgressBar's int range, so the bar has to be scaled. The value
    // must stay half the maximum, while the label still reads 50 % from the unscaled counts.
    void hugeSizeStaysInTheBarsRange() {
        QTemporaryDir dir;
        TUpdate window({}, Place(dir, {}));
        window.IDHWorkBegin(6000000000LL);
        window.IDHWork(3000000000LL);
        QVERIFY(window.ProgressBar1->maximum() > 0);
        // Dividing by 1000 allows for a scaled maximum that is not exactly twice the value.
        QCOMPARE(window.ProgressBar1->value() * 2 / 1000, window.ProgressBar1->maximum() / 1000);
        QCOMPARE(window.Label1->text(), "50 %");
    }

    void cancelBeforeTheDownload_data() {
        QTest::addColumn<bool>("closeButton");
        QTest::newRow("cancel") << false;
        QTest::newRow("close button") << true;
    }
    // Before Update is pressed, either Button1 or Button2 ends the window at once: one
    // EndRequested, no download file, and no request to the server.
    void cancelBeforeTheDownload() {
        QFETCH(bool, closeButton);
        LoopbackHttpServer server;
        QTemporaryDir dir;
        TUpdate window({"en"}, Place(dir, server.baseUrl()));
        window.show();
        QSignalSpy end(&window, &TUpdate::EndRequested);
        (closeButton ? window.Button2 : window.Button1)->click();
        QCOMPARE(end.count(), 1);
        QVERIFY(!QFile::exists(dir.filePath("WAVELUX.tmp")));
        QCOMPARE(server.requestCount(UpdatePath), 0);
    }

    void cancelDuringTheDownload_data() {
        QTest::addColumn<bool>("updateAgain");
        QTest::newRow("update pressed again") << true;
        QTest::newRow("cancel pressed") << false;
    }
    void cancelDuringTheDownload() {
        QFETCH(bool, updateAgain);
        LoopbackHttpServer server;
        ScriptedResponse script;
        script.body = SignedBuild(QByteArray(400000, 'n'));
        // At this rate the transfer is still running when the timer presses, and the five-second
        // check shows the press stopped it early.
        script.bytesPerSecond = 40000; // ten seconds in all
        server.setResponse(UpdatePath, script);
        QTemporaryDir dir;
        QVERIFY(WriteFileBytes(dir.filePath("WAVELUX"), "old player"));
        TUpdate window({"en"}, Place(dir, server.baseUrl()));
        window.show();
        QSignalSpy end(&window, &TUpdate::EndRequested);
        // A second press on Closeandter while downloading must end the transfer the same way as
        // Button1; both rows share every check below.
        PressDuring(updateAgain ? window.Closeandter : window.Button1,
                    [&] { return !window.Label1->text().isEmpty(); });
        QElapsedTimer clock;
        clock.start();
        window.Closeandter->click(); // returns when the transfer has stopped
        QVERIFY2(clock.elapsed() < 5000, "the transfer ran on after the cancel");
        // A cancel shows no message, keeps the old player's bytes, and needs at least one
        // EndRequested.
        QVERIFY(window.UpdateCancelled);
        QVERIFY(end.count() >= 1);
        QCOMPARE(window.ShownMessage(), QString());
        QCOMPARE(FileBytes(dir.filePath("WAVELUX")), QByteArray("old player"));
        // What was downloaded went with the cancel.
        QCOMPARE(Leftovers(dir.path()), QStringList());
    }

    // Button2 during the download only hides the window; the transfer goes on, installs the build
    // and starts it.
    void closeButtonDuringTheDownloadDoesNotCancel() {
        // The new build is a small script: the updater starts it once in place.
        QTemporaryDir dir;
        const QString marker = dir.filePath("started");
        const QByteArray image = "#!/bin/sh\necho started > '" + marker.toUtf8() + "'\nexit 0\n";
        const QByteArray build = SignedBuild(image);
        LoopbackHttpServer server;
        ScriptedResponse script;
        script.body = build;
        // The 1.5 s stall after 10 bytes keeps the transfer open long enough for the timer to
        // press Button2 once the first request has arrived.
        script.stallAfterBytes = 10;
        script.stallMs = 1500;
        server.setResponse(UpdatePath, script);
        const QString player = dir.filePath("WAVELUX");
        QVERIFY(WriteFileBytes(player, "old player"));
        // The old player gets a known mode here, so the check after the update can tell which bits
        // the new file carries.
        QVERIFY(QFile::setPermissions(player, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ExeGroup));
        TUpdate window({"ru"}, Place(dir, server.baseUrl()));
        window.show();
        QSignalSpy end(&window, &TUpdate::EndRequested);
        PressDuring(window.Button2, [&] { return server.requestCount(UpdatePath) > 0; });
        window.Closeandter->click();
        QVERIFY(!window.isVisible());
        QVERIFY(!window.UpdateCancelled);
        QCOMPARE(window.ShownMessage(), QString());
        QCOMPARE(end.count(), 1);
        QCOMPARE(FileBytes(player), build);
        // The new file must carry the old file's owner and group bits. The User bits appear
        // because QFile::permissions also reports the running user's access, and the test owns the
        // file.
        QCOMPARE(QFile::permissions(player), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadUser |
                                                 QFileDevice::WriteUser | QFileDevice::ExeUser);
        QCOMPARE(Leftovers(dir.path()), QStringList());
        // The new build, started once in place, leaves its marker.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), bound::kProcessMs);
    }

    void failuresLeaveThePlayerAlone_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("404") << "404";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("longer than announced") << "longer";
        QTest::newRow("unsigned") << "unsigned";
        QTest::newRow("bad byte") << "bad byte";
        QTest::newRow("other key") << "other key";
        QTest::newRow("no key configured") << "no key";
        QTest::newRow("no host configured") << "no host";
        QTest::newRow("signed older") << "older";
        QTest::newRow("signed as the built version") << "equal";
        QTest::newRow("signed as the installed version") << "installed";
        QTest::newRow("tag changed") << "tag changed";
        QTest::newRow("drips past the whole-transfer bound") << "drip";
        QTest::newRow("larger than any build") << "too large";
        QTest::newRow("endless error body") << "endless error";
    }
    // Each row breaks one thing: the reply, the body, the signature, the tag, the key, the host or
    // a limit. Every row must end within four seconds with the same message, UpdateCancelled set,
    // one EndRequested, the installed file unchanged and no leftovers.
    void failuresLeaveThePlayerAlone() {
        QFETCH(QString, fault);
        const QByteArray image(100000, 'p');
        QByteArray build = SignedBuild(image);
        ScriptedResponse script;
        script.body = build;
        if (fault == "404")
            script.status = 404;
        if (fault == "truncated")
            script.closeAfterBytes = build.size() / 2;
        if (fault == "longer")
            script.contentLength = build.size() - 100;
        if (fault == "unsigned")
            script.body = image;
        if (fault == "bad byte")
            script.body[500] = 'q';
        if (fault == "older")
            script.body = SignedBuild(image, "Wavelux_4.0.3");
        if (fault == "equal")
            script.body = SignedBuild(image, "Wavelux_4.0.4.0");
        if (fault == "tag changed") // 4.0.5 made 4.0.6 after signing
            script.body[image.size() + 12] = '6';
        if (fault == "drip")
            script.bytesPerSecond = 20000; // five seconds in all, a part every 100 ms
        if (fault == "endless error") {
            script.status = 500;
            // A 64 MiB error body must not be read to its end, or the four-second bound is missed.
            script.body = QByteArray(64 << 20, 'e');
        }
        LoopbackHttpServer server;
        server.setResponse(UpdatePath, script);
        QTemporaryDir dir;
        UpdaterPlace place = Place(dir, fault == "no host" ? QString() : server.baseUrl());
        if (fault == "no key")
            place.settings.publisherKey.clear();
        if (fault == "other key") {
            // A fresh key pair, of which only the public half reaches the updater, so builds
            // signed with secretKey fail verification.
            place.settings.publisherKey = QByteArray(crypto_sign_PUBLICKEYBYTES, 0);
            QByteArray otherSecret(crypto_sign_SECRETKEYBYTES, 0);
            crypto_sign_keypair(
                reinterpret_cast<unsigned char*>(place.settings.publisherKey.data()),
                reinterpret_cast<unsigned char*>(otherSecret.data()));
        }
        if (fault == "drip")
            place.limits.totalMs = 1500;
        if (fault == "too large")
            place.limits.maxBodyBytes = build.size() - 1;
        const QString player = dir.filePath("WAVELUX");
        // In the "installed" row the player already holds this exact signed build, so the same
        // download must be refused as not newer.
        const QByteArray installed = fault == "installed" ? build : QByteArray("old player");
        QVERIFY(WriteFileBytes(player, installed));
        TUpdate window({"en"}, place);
        window.show();
        QSignalSpy end(&window, &TUpdate::EndRequested);
        QElapsedTimer clock;
        clock.start();
        window.Closeandter->click();
        QVERIFY2(clock.elapsed() < 4000, "the download was not bounded");
        QCOMPARE(window.ShownMessage(), "The server is temporarily unavailable, try later");
        QVERIFY(window.UpdateCancelled);
        QCOMPARE(end.count(), 1);
        QCOMPARE(FileBytes(player), installed);
        // What was received is never made a program, and does not stay.
        QCOMPARE(Leftovers(dir.path()), QStringList());
    }

    void unwritableFolderSaysSo() {
        QTemporaryDir dir;
        // A regular file named "folder" becomes programFolder below, so no download file can be
        // created inside it.
        QVERIFY(WriteFileBytes(dir.filePath("folder"), "a file")); // nothing can be created in it
        LoopbackHttpServer server;
        UpdaterPlace place = Place(dir, server.baseUrl());
        place.programFolder = dir.filePath("folder");
        TUpdate window({"en"}, place);
        window.show();
        QSignalSpy end(&window, &TUpdate::EndRequested);
        window.Closeandter->click();
        // The failure names WAVELUX.tmp and comes before any request reaches the server.
        QVERIFY(window.ShownMessage().contains("WAVELUX.tmp"));
        QCOMPARE(server.requestCount(UpdatePath), 0);
        QCOMPARE(end.count(), 0); // the window stays; either button ends the program
        // After the failure CloseandterTag is 1 and the window stays until a button is pressed.
        QCOMPARE(window.CloseandterTag, 1);
        window.Button1->click();
        QCOMPARE(end.count(), 1);
    }

    // Stale download files and the old program, a dangling link among them, are deleted by the
    // next update. Look-alike names stay: WAVELUX.tmpfile has no dot after tmp, wavelux.tmp.x is
    // in lower case, and the folder is a directory.
    void leftoversAreRemovedAtTheNextUpdate() {
        QTemporaryDir dir;
        const QStringList stale = {"WAVELUX.tmp", "WAVELUX.tmp.a1B2c3", "WAVELUX.old"};
        for (const QString& name : stale)
            QVERIFY(WriteFileBytes(dir.filePath(name), "stale"));
        // A link to a target that does not exist; after the update the path must no longer be a
        // symlink.
        QVERIFY(QFile::link(dir.filePath("nowhere"), dir.filePath("WAVELUX.tmp.link")));
        const QStringList kept = {"WAVELUX.tmpfile", "wavelux.tmp.x", "notes.txt"};
        for (const QString& name : kept)
            QVERIFY(WriteFileBytes(dir.filePath(name), "kept"));
        QVERIFY(QDir(dir.path()).mkdir("WAVELUX.tmp.folder"));
        const QByteArray build = SignedBuild("#!/bin/sh\nexit 0\n");
        LoopbackHttpServer server;
        server.setBody(UpdatePath, build);
        QVERIFY(WriteFileBytes(dir.filePath("WAVELUX"), "old player"));
        QVERIFY(QFile::setPermissions(dir.filePath("WAVELUX"), QFileDevice::ReadOwner |
                                                                   QFileDevice::WriteOwner |
                                                                   QFileDevice::ExeOwner));
        TUpdate window({"en"}, Place(dir, server.baseUrl()));
        window.show();
        window.Closeandter->click();
        QCOMPARE(window.ShownMessage(), QString());
        QCOMPARE(FileBytes(dir.filePath("WAVELUX")), build);
        // WAVELUX.tmpfile still matches Leftovers' pattern but must survive, so it is the only
        // name left.
        QCOMPARE(Leftovers(dir.path()), QStringList{"WAVELUX.tmpfile"});
        QVERIFY(!QFileInfo(dir.filePath("WAVELUX.tmp.link")).isSymLink());
        for (const QString& name : kept)
            QCOMPARE(FileBytes(dir.filePath(name)), QByteArray("kept"));
        QVERIFY(QFileInfo(dir.filePath("WAVELUX.tmp.folder")).isDir());
    }
};

// Generates a main that creates the application object and runs the private slots in order,
// initTestCase first.
QTEST_MAIN(TestUpdaterWindow)
#include "test_updater_window.moc"
