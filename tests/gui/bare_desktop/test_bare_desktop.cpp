// The player on a plain X server of its own, with no window manager: nothing
// moves the foreground when the bare desktop is clicked, yet a row popup opened
// with the real pointer closes at a click anywhere off it.
#include "BareXServer.h"
#include "CatalogueFixtures.h"
#include "LoopbackHttpServer.h"
#include "PrivateUser.h"
#include "XInput.h"
#include "windows/Forms.h"
#include "windows/PlayerWindows.h"
#include "windows/common/StyleBook.h"
#include "windows/main/FMain.h"
#include "windows/main/StationListBox.h"
#include "windows/main/StationListModel.h"
#include "windows/popups/FMenuchan.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <memory>

using namespace wavelux;
using namespace wavelux::test;

namespace {

const char* kRuPath = "/player/listradio_zip/list_russian/list_ru.zip";

} // namespace

class BareDesktopTest : public QObject {
    Q_OBJECT

public:
    explicit BareDesktopTest(LoopbackHttpServer& server)
        : server(server) {}

private:
    LoopbackHttpServer& server;
    QTemporaryDir work;
    std::unique_ptr<PlayerWindows> windows;
    TMain* main = nullptr;

    QPoint FirstRow() const {
        const auto& entries = main->lChannel->Rows()->Entries();
        for (size_t row = 0; row < entries.size(); ++row)
            if (entries[row].kind == StationListModel::Kind::Channel) {
                const QRect rect =
                    main->lChannel->visualRect(main->lChannel->Rows()->index(int(row)));
                return {rect.left() + 60, rect.center().y()};
            }
        return {};
    }

private slots:
    void initTestCase() {
        QVERIFY(OnXServer());
        CatalogueFixture catalogue;
        for (const char* name : {"Alpha", "Beta"}) {
            StationFixture station;
            station.title = QString::fromLatin1(name);
            station.img.clear();
            catalogue.channels << station;
        }
        server.setBody(kRuPath, ZippedCatalogue(work.filePath(QStringLiteral("catalogue.zip")),
                                                catalogue, "1234567"));
        windows = std::make_unique<PlayerWindows>(nullptr);
        main = &windows->main();
        main->move(100, 60);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QVERIFY(QTest::qWaitFor([this] { return main->CatalogueThreadHandle == 0; }, 10000));
        QCOMPARE(main->c_channels.size(), size_t(2));
    }

    void clickOffTheRowPopup_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the bare desktop") << "desktop"
                                          << "closed";
        QTest::newRow("the player window") << "player"
                                           << "closed";
        QTest::newRow("the popup's own background") << "popup"
                                                    << "open";
    }
    void clickOffTheRowPopup() {
        QFETCH(QString, where);
        QFETCH(QString, expected);
        Tmenuchan& popup = *Forms::menuchan;
        QVERIFY(XClick(main->lChannel->viewport(), FirstRow(), 3));
        QTRY_VERIFY(popup.isVisible());
        QTest::qWait(200);
        if (where == QLatin1String("desktop")) {
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            QVERIFY(XDo({XMoveTo(screen.bottomRight() - QPoint(40, 40)),
                         QStringLiteral("click 1")}));
        } else if (where == QLatin1String("player")) {
            QVERIFY(XClick(main->bgTop, QPoint(150, 10)));
        } else {
            // Below the last button, where the background alone lies.
            QVERIFY(XClick(&popup, QPoint(popup.width() / 2, popup.height() - 3)));
        }
        QTest::qWait(300);
        const QString outcome = popup.isVisible() ? QStringLiteral("open") : QStringLiteral("closed");
        popup.ClosePopup();
        QTest::qWait(100);
        QCOMPARE(outcome, expected);
    }

    void cleanupTestCase() { windows.reset(); }
};

int main(int argc, char** argv) {
    BareXServer desktop;
    if (!desktop.ok())
        return 2;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QTemporaryDir home;
    UsePrivateUser(home.path());
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    InstallStyleBook(app);
    LoopbackHttpServer server;
    if (!UseSettings(home.path(), CatalogueSettings(server.baseUrl())))
        return 1;
    BareDesktopTest test(server);
    return QTest::qExec(&test, argc, argv);
}

#include "test_bare_desktop.moc"
