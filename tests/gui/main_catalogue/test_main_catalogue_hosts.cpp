// The main window's start against a catalogue host that never finishes: an
// endless error page, a body that drips. The fallback host is asked in time and
// the window comes up with its catalogue.
#include "CatalogueFixtures.h"
#include "LoopbackHttpServer.h"
#include "PrivateUser.h"
#include "WaitBounds.h"
#include "windows/PlayerWindows.h"
#include "windows/common/StyleBook.h"
#include "windows/main/FMain.h"
#include "windows/main/StationListModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace wavelux;
using namespace wavelux::test;

namespace {

const QByteArray kRuPath = "/player/listradio_zip/list_russian/list_ru.zip";

} // namespace

// Each row starts a fresh window against a primary host that serves a never-ending response. The
// fallback host serves a catalogue of one station, and the row checks that this station is what
// the window shows.
class MainCatalogueHostsTest : public QObject {
    Q_OBJECT

public:
    MainCatalogueHostsTest(LoopbackHttpServer& primary, LoopbackHttpServer& fallback)
        : primary(primary)
        , fallback(fallback) {}

private:
    LoopbackHttpServer& primary;
    LoopbackHttpServer& fallback;
    QTemporaryDir work;

private slots:
    void initTestCase() {
        CatalogueFixture catalogue;
        catalogue.genres = {{"1", "Pop"}};
        catalogue.countries = {{"1", "Here"}};
        StationFixture station;
        station.title = QStringLiteral("From the fallback");
        station.img.clear();
        catalogue.channels = {station};
        // The fallback's body is set once and serves every row.
        fallback.setBody(
            kRuPath, ZippedCatalogue(work.filePath(QStringLiteral("c.zip")), catalogue, "1234567"));
    }

    void startGoesOnWithTheFallback_data() {
        QTest::addColumn<ScriptedResponse>("script");
        ScriptedResponse endless;
        endless.status = 500;
        // 16 KiB of body sent in chunks without end, under status 500.
        endless.body = QByteArray(16 * 1024, 'e');
        endless.chunked = true;
        endless.endless = true;
        QTest::newRow("endless chunked 500") << endless;
        ScriptedResponse drip;
        drip.body = QByteArray(1000, 'd');
        drip.chunked = true;
        // The row's tag says one byte every 10 s, so the 1000 bytes would take hours and the body
        // never completes in time.
        drip.dripIntervalMs = 10000;
        QTest::newRow("one byte every 10 s") << drip;
    }

    void startGoesOnWithTheFallback() {
        QFETCH(ScriptedResponse, script);
        primary.setResponse(kRuPath, script);
        // Both counters are cleared, so every row counts only its own requests.
        primary.clearRequests();
        fallback.clearRequests();
        QElapsedTimer timer;
        timer.start();
        auto windows = std::make_unique<PlayerWindows>(nullptr);
        TMain* main = &windows->main();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main, bound::kWindowMs));
        // The time is taken from before the windows are made until the window is exposed, and it
        // has to stay below 32000 ms.
        const qint64 shown = timer.elapsed();
        QVERIFY(QTest::qWaitFor([main] { return main->CatalogueThreadHandle == 0; },
                                bound::kRequestMs));
        qInfo() << "window up after" << shown << "ms";
        // One request to each host: the primary is asked once, and after it the fallback.
        QCOMPARE(primary.requestCount(kRuPath), 1);
        QCOMPARE(fallback.requestCount(kRuPath), 1);
        QVERIFY2(shown < 32000, qPrintable(QString::number(shown)));
        const auto& rows = main->c_channels;
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows[0].data.name, QStringLiteral("From the fallback"));
        const QString archive = main->Pathapp + QStringLiteral("RUWX.zip");
        // The windows are destroyed before the archive is removed. The QVERIFY needs the file to
        // exist, so the window must have saved RUWX.zip.
        windows.reset();
        // The next start downloads again, from the same hostile host.
        QVERIFY(QFile::remove(archive));
    }
};

int main(int argc, char** argv) {
    QTemporaryDir home;
    wavelux::test::UsePrivateUser(home.path());
    QApplication app(argc, argv);
    InstallStyleBook(app);
    LoopbackHttpServer primary;
    LoopbackHttpServer fallback;
    // The primary's URL and the fallback's URL both go into the settings before the test object is
    // made.
    if (!UseSettings(home.path(), CatalogueSettings(primary.baseUrl(), fallback.baseUrl())))
        return 1;
    MainCatalogueHostsTest test(primary, fallback);
    return QTest::qExec(&test, argc, argv);
}

#include "test_main_catalogue_hosts.moc"
