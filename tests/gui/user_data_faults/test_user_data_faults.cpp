// The user's own data under faults, driven by real input under the X server:
// user stations changed while their loader still runs, favourites whose file
// cannot be written, user files and logos that are pipes or devices, an
// undecodable byte, many user stations on the default logo, and hiding to a
// tray that does not show the icon.

// The held-picture format below is built into this test as a static plugin.
#define QT_STATICPLUGIN

#include "CatalogueFixtures.h"
#include "HostileFiles.h"
#include "LoopbackHttpServer.h"
#include "PanelProbe.h"
#include "PrivateUser.h"
#include "RealInput.h"
#include "TrayHost.h"
#include "WaitBounds.h"
#include "logic/favorites/FavoriteKey.h"
#include "windows/Forms.h"
#include "windows/PlayerWindows.h"
#include "windows/common/StyleBook.h"
#include "windows/main/FMain.h"
#include "windows/main/StationListBox.h"
#include "windows/main/StationListModel.h"
#include "windows/main/StationRowDelegate.h"
#include "windows/main/Tray.h"
#include "windows/small/FAddEdit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageIOPlugin>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QtPlugin>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// A picture format of the test's own, told by its first bytes, whose decoding
// waits while the test holds it: a user logo in it holds the user-station
// loader for as long as a row needs, and nothing else is held.
class HeldPictures {
public:
    static constexpr QByteArrayView kStart = "wavelux test: a held picture";

    HeldPictures() { Set(true); }
    ~HeldPictures() { Set(false); }
    HeldPictures(const HeldPictures&) = delete;
    HeldPictures& operator=(const HeldPictures&) = delete;

    void Release() { Set(false); }
    // How many decodes wait now.
    static int Waiting() {
        const std::lock_guard lock(mutex_);
        return waiting_;
    }
    // Called by a decode; a failed test that never releases holds it only
    // within the bound of a request.
    static void Wait() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.wait_for(lock, std::chrono::milliseconds(wavelux::test::bound::kRequestMs),
                          [] { return !held_; });
        --waiting_;
    }

private:
    static void Set(bool held) {
        const std::lock_guard lock(mutex_);
        held_ = held;
        changed_.notify_all();
    }
    static inline std::mutex mutex_;
    static inline std::condition_variable changed_;
    static inline bool held_ = false;
    static inline int waiting_ = 0;
};

class HeldPictureHandler : public QImageIOHandler {
public:
    static bool Holds(QIODevice* device) {
        return device && device->isReadable() &&
               device->peek(HeldPictures::kStart.size()) == HeldPictures::kStart.toByteArray();
    }
    bool canRead() const override { return Holds(device()); }
    bool read(QImage* image) override {
        HeldPictures::Wait();
        device()->readAll();
        *image = QImage(8, 8, QImage::Format_RGB32);
        image->fill(Qt::magenta);
        return true;
    }
};

class HeldPicturePlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "held_picture.json")
public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override {
        return format == "wxheld" || HeldPictureHandler::Holds(device) ? CanRead : Capabilities();
    }
    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override {
        auto handler = std::make_unique<HeldPictureHandler>();
        handler->setDevice(device);
        handler->setFormat(format);
        return handler.release(); // the reader owns it
    }
};

Q_IMPORT_PLUGIN(HeldPicturePlugin)

using namespace wavelux;
using namespace wavelux::test;
using Kind = StationListModel::Kind;

namespace {

// The names of the stations in the user-station file, in line order.
QStringList FileNames(const QByteArray& bytes) {
    QStringList names;
    for (const QByteArray& line : bytes.split('\n'))
        if (!line.trimmed().isEmpty())
            names << QString::fromUtf8(line.left(line.indexOf('|')));
    return names;
}

// The most memory this process has held so far, in KiB.
long PeakKib() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

class UserDataFaultsTest : public QObject {
    Q_OBJECT

public:
    UserDataFaultsTest(LoopbackHttpServer& server, QString pathapp)
        : server(server)
        , pathapp(std::move(pathapp)) {}

private:
    LoopbackHttpServer& server;
    const QString pathapp;
    QTemporaryDir work;
    std::unique_ptr<PlayerWindows> windows;
    TMain* main = nullptr;

    QString Favorites() const { return pathapp + QStringLiteral("izbrannoe.txt"); }
    QString UserStations() const { return pathapp + QStringLiteral("mychanel.txt"); }

    void Start() {
        windows = std::make_unique<PlayerWindows>(nullptr);
        main = &windows->main();
        main->move(100, 100);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main, bound::kWindowMs));
    }
    void WaitUntilLoaded() {
        QVERIFY(QTest::qWaitFor(
            [this] { return main->CatalogueThreadHandle == 0 && main->UserStationsReady; },
            bound::kRequestMs));
    }

    QStringList Panel() const { return PanelNames(*main); }
    QStringList MyStations() const {
        QStringList names;
        for (const QString& name : Panel())
            if (!name.startsWith(u'*'))
                names << name;
        return names;
    }
    int RowOf(const StationListModel* rows, Kind kind, int index) const {
        return RowOfEntry(rows, kind, index);
    }
    QRect RowRect(StationListBox* list, int row) {
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        return list->visualRect(index);
    }
    void ClickBox(StationListBox* list, int row) {
        Click(list->viewport(), StationRowDelegate::IzbRect(RowRect(list, row)).center());
    }
    void ShowFavoritesPanel() {
        if (!main->panIzb->isVisible())
            Click(main->obFavorites);
        QTRY_VERIFY_WITH_TIMEOUT(main->panIzb->isVisible(), bound::kWindowMs);
    }
    // The add dialog filled and submitted as the user does it.
    void AddWithDialog(const QString& name) {
        Click(main->addmychannel);
        TAddEdit& dialog = *Forms::AddEdit;
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isVisible(), bound::kWindowMs);
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, bound::kWindowMs));
        Click(dialog.eName);
        Type(&dialog, name);
        Click(dialog.eUrl);
        Type(&dialog, QStringLiteral("http://my/") + name);
        Click(dialog.bAdd);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), bound::kWindowMs);
    }
    // The favourites' warning, closed with its button.
    void CloseWarning(bool expected) {
        QMessageBox* box = nullptr;
        if (expected)
            QTRY_VERIFY_WITH_TIMEOUT((box = main->findChild<QMessageBox*>()) && box->isVisible(),
                                     bound::kWindowMs);
        else
            QVERIFY(!main->findChild<QMessageBox*>());
        if (!box)
            return;
        QVERIFY(!box->text().isEmpty());
        QVERIFY(QTest::qWaitForWindowExposed(box, bound::kWindowMs));
        Click(box->button(QMessageBox::Ok));
        QTRY_VERIFY_WITH_TIMEOUT(!main->findChild<QMessageBox*>(), bound::kWindowMs);
    }

private slots:
    void initTestCase() {
        CatalogueFixture catalogue;
        catalogue.channels = {MedStation("Alpha", "http://s/a/"), MedStation("Beta", "http://s/b/"),
                              MedStation("Gamma", "http://s/c/")};
        const QByteArray archive =
            ZippedCatalogue(work.filePath(QStringLiteral("c.zip")), catalogue, "1234567");
        QVERIFY(!archive.isEmpty());
        server.setBody("/player/listradio_zip/list_russian/list_ru.zip", archive);
    }

    void cleanup() {
        windows.reset();
        // Nor is a logo that a failed row planted left for the next.
        QFile::remove(pathapp + QStringLiteral("mylogo/pic.png"));
        QFile::remove(pathapp + QStringLiteral("mylogo/def.jpg"));
    }

    void userStationsWaitForTheirLoader() {
        // The loader reads the file, then decodes a logo that waits until the
        // test lets it go on.
        WriteBytes(UserStations(), "A|http://my/A~a.jpg\r\nB|http://my/B~def.jpg\r\n");
        const QString logo = pathapp + QStringLiteral("mylogo/a.jpg");
        QDir().mkpath(pathapp + QStringLiteral("mylogo"));
        HeldPictures held;
        WriteBytes(logo, HeldPictures::kStart.toByteArray());
        Start();
        QTRY_COMPARE_WITH_TIMEOUT(HeldPictures::Waiting(), 1, bound::kRequestMs);
        QVERIFY(!main->UserStationsReady);
        ShowFavoritesPanel();

        // Adding, and deleting, before the file's stations are in place does nothing.
        Click(main->addmychannel);
        QTest::qWait(300); // no dialog: nothing to wait for but a while
        QVERIFY(!Forms::AddEdit->isVisible());
        Click(main->delchan);
        QCOMPARE(FileNames(ReadBytes(UserStations())), (QStringList{"A", "B"}));

        held.Release();
        WaitUntilLoaded();
        QCOMPARE(MyStations(), (QStringList{"A", "B"}));
        QCOMPARE(main->c_mychannels[0].picture.pixelColor(0, 0), QColor(Qt::magenta));

        // Now the panel and the file agree at every step.
        AddWithDialog(QStringLiteral("X"));
        AddWithDialog(QStringLiteral("Y"));
        QCOMPARE(MyStations(), (QStringList{"A", "B", "X", "Y"}));
        QCOMPARE(FileNames(ReadBytes(UserStations())), MyStations());
        Click(main->lIzbChannel->viewport(),
              RowRect(main->lIzbChannel, RowOf(main->favoriteRows, Kind::MyChannel, 3)).center());
        QTRY_COMPARE_WITH_TIMEOUT(main->SelectedMyChannel, 3, bound::kWindowMs);
        Click(main->delchan);
        QCOMPARE(MyStations(), (QStringList{"A", "B", "X"}));
        QCOMPARE(FileNames(ReadBytes(UserStations())), MyStations());
        QFile::remove(logo);
    }

    void favouriteThatCannotBeStoredIsNotShown_data() {
        QTest::addColumn<bool>("folderFromStart");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<bool>("wasFavorite");
        // Adding: the file is a folder, so no favourite is stored.
        QTest::newRow("add, file is a folder") << true << 2 << false;
        // Removing: the file turned into a folder after the start.
        QTest::newRow("remove, file became a folder") << false << 1 << true;
    }

    void favouriteThatCannotBeStoredIsNotShown() {
        QFETCH(bool, folderFromStart);
        QFETCH(int, clicked);
        QFETCH(bool, wasFavorite);
        QFile::remove(UserStations());
        QFile::remove(Favorites());
        QDir(Favorites()).removeRecursively();
        if (folderFromStart)
            QVERIFY(QDir().mkpath(Favorites()));
        else
            WriteBytes(Favorites(),
                       EncodeFavoriteKey(QByteArray("http://s/b/")).toLatin1() + "\r\n");
        Start();
        WaitUntilLoaded();
        if (!folderFromStart) {
            QVERIFY(QFile::remove(Favorites()));
            QVERIFY(QDir().mkpath(Favorites()));
        }
        const QStringList panel = Panel();
        QCOMPARE(main->c_channels[size_t(clicked)].izb, wasFavorite);

        ClickBox(main->lChannel, RowOf(main->channelRows, Kind::Channel, clicked));
        // Nothing changed, and the user is told.
        CloseWarning(true);
        QCOMPARE(main->c_channels[size_t(clicked)].izb, wasFavorite);
        QCOMPARE(main->c_channels[size_t(clicked)].data.izbcheck, wasFavorite);
        QCOMPARE(Panel(), panel);
        QVERIFY(QFileInfo(Favorites()).isDir());

        // Once the file can be written again the same click works.
        QVERIFY(QDir(Favorites()).removeRecursively());
        if (wasFavorite)
            WriteBytes(Favorites(),
                       EncodeFavoriteKey(QByteArray("http://s/b/")).toLatin1() + "\r\n");
        ClickBox(main->lChannel, RowOf(main->channelRows, Kind::Channel, clicked));
        QTRY_COMPARE_WITH_TIMEOUT(main->c_channels[size_t(clicked)].izb, !wasFavorite,
                                  bound::kWindowMs);
        CloseWarning(false);
        QCOMPARE(ReadBytes(Favorites()).isEmpty(), wasFavorite);
    }

    // A pipe or a device in place of a file: never read or replaced, never
    // waited on, never filling memory; the window comes up, stays usable and
    // closes at once. A logo that is no file shows as a missing one.
    void userFileThatIsNoFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        QTest::newRow("favourites, a named pipe") << "favourites"
                                                  << "pipe";
        QTest::newRow("favourites, a link to a device that reads zeros") << "favourites"
                                                                         << "device link";
        QTest::newRow("user stations, a named pipe") << "user stations"
                                                     << "pipe";
        QTest::newRow("user stations, a link to a device that reads zeros") << "user stations"
                                                                            << "device link";
        QTest::newRow("a user station's logo, a named pipe") << "logo"
                                                             << "pipe";
        QTest::newRow("a user station's logo, a link to a named pipe") << "logo"
                                                                       << "pipe link";
        QTest::newRow("the default logo, a named pipe") << "default logo"
                                                        << "pipe";
    }

    void userFileThatIsNoFile() {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QFile::remove(UserStations());
        QFile::remove(Favorites());
        const QString myLogo = pathapp + QStringLiteral("mylogo/");
        const QString defaultLogo = myLogo + QStringLiteral("def.jpg");
        const QString path = file == "favourites"     ? Favorites()
                             : file == "logo"         ? myLogo + QStringLiteral("pic.png")
                             : file == "default logo" ? defaultLogo
                                                      : UserStations();
        const bool logo = file.endsWith("logo");
        QVERIFY(QDir().mkpath(myLogo));
        if (logo)
            WriteBytes(UserStations(), "Mine|http://127.0.0.1:1/x~pic.png\r\n");
        if (file == "logo") {
            QImage picture(40, 40, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            QVERIFY(picture.save(defaultLogo, "jpeg"));
        }
        const PlantedFile planted(kind, path, work.path());
        QVERIFY(planted.valid());
        const mode_t before = ModeOf(path);
        const long peak = PeakKib();
        QElapsedTimer clock;
        clock.start();
        Start();
        WaitUntilLoaded();
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(MyStations(), logo ? QStringList{"Mine"} : QStringList());
        for (const FChannels& row : main->c_channels)
            QVERIFY(!row.izb);
        // The station shows the default logo, or none when that is the pipe.
        const QImage shown = file == "logo" ? QImage(defaultLogo) : QImage();
        if (logo) {
            QCOMPARE(main->c_mychannels[0].picture, shown);
            // So does the edit dialog, opened as the user does it.
            ShowFavoritesPanel();
            Click(
                main->lIzbChannel->viewport(),
                RowRect(main->lIzbChannel, RowOf(main->favoriteRows, Kind::MyChannel, 0)).center());
            QTRY_COMPARE_WITH_TIMEOUT(main->SelectedMyChannel, 0, bound::kWindowMs);
            Click(main->editmychannel);
            TAddEdit& dialog = *Forms::AddEdit;
            QTRY_VERIFY_WITH_TIMEOUT(dialog.isVisible(), bound::kWindowMs);
            QCOMPARE(dialog.blogo->picture(), shown);
            QVERIFY(QTest::qWaitForWindowExposed(&dialog, bound::kWindowMs));
            Click(dialog.bCancel);
            QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), bound::kWindowMs);
        }

        if (file == "favourites") {
            // A star click is told it cannot be stored, as for any unreadable file.
            ClickBox(main->lChannel, RowOf(main->channelRows, Kind::Channel, 1));
            CloseWarning(true);
            QVERIFY(!main->c_channels[1].izb);
        }
        QCOMPARE(ModeOf(path), before);
        QVERIFY(planted.Untouched());
        QVERIFY2(PeakKib() - peak < 64 * 1024, qPrintable(QString::number(PeakKib() - peak)));
        clock.restart();
        windows.reset();
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QFile::remove(path);
        QFile::remove(UserStations());
    }

    void undecodableByteCostsOnlyItsFavourite() {
        // 0x98 has no character in Windows-1251: its line matches no station,
        // the others still do, and a star click works without a word.
        QFile::remove(UserStations());
        QFile::remove(Favorites());
        const QByteArray before = EncodeFavoriteKey(QByteArray("http://s/a/")).toLatin1() +
                                  "\r\n12\x98" + "34\r\n" +
                                  EncodeFavoriteKey(QByteArray("http://s/c/")).toLatin1() + "\r\n";
        WriteBytes(Favorites(), before);
        Start();
        WaitUntilLoaded();
        QVERIFY(main->c_channels[0].izb);
        QVERIFY(!main->c_channels[1].izb);
        QVERIFY(main->c_channels[2].izb);
        ClickBox(main->lChannel, RowOf(main->channelRows, Kind::Channel, 1));
        QTRY_VERIFY_WITH_TIMEOUT(main->c_channels[1].izb, bound::kWindowMs);
        CloseWarning(false);
        QCOMPARE(ReadBytes(Favorites()),
                 before + EncodeFavoriteKey(QByteArray("http://s/b/")).toLatin1() + "\r\n");
        QFile::remove(Favorites());
    }

    void userStationsShareTheDefaultPicture() {
        // Rows on the default logo, or on one that is missing, cost one
        // picture between them, not one each.
        QFile::remove(Favorites());
        QByteArray lines;
        for (int i = 0; i < 300; ++i)
            lines += "S" + QByteArray::number(i) + "|http://my/" + QByteArray::number(i) + "~" +
                     (i % 2 ? QByteArray("gone") + QByteArray::number(i) + ".jpg"
                            : QByteArray("def.jpg")) +
                     "\r\n";
        WriteBytes(UserStations(), lines);
        QImage logo(80, 80, QImage::Format_RGB32);
        logo.fill(Qt::darkCyan);
        QVERIFY(QDir().mkpath(pathapp + QStringLiteral("mylogo")));
        QVERIFY(logo.save(pathapp + QStringLiteral("mylogo/def.jpg"), "jpeg"));
        Start();
        WaitUntilLoaded();
        QCOMPARE(main->c_mychannels.size(), size_t(300));
        const QImage& first = main->c_mychannels[0].picture;
        QVERIFY(!first.isNull());
        for (const MyChannels& row : main->c_mychannels)
            QCOMPARE(row.picture.cacheKey(), first.cacheKey());
        QFile::remove(UserStations());
    }

    void hidingToTheTrayNeverLosesTheWindow_data() {
        QTest::addColumn<bool>("trayHost");
        QTest::newRow("no tray host") << false;
        QTest::newRow("a tray host that shows the icon") << true;
    }

    void hidingToTheTrayNeverLosesTheWindow() {
        QFETCH(bool, trayHost);
        QProcess trayer;
        if (trayHost) {
            if (!HaveTrayHost())
                QSKIP("no tray host");
            QVERIFY(StartTrayHost(trayer));
            QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), bound::kProcessMs);
        } else {
            QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        }
        Start();
        Click(main->obMin);
        // Hidden only behind an icon that the tray shows; else minimised.
        if (trayHost) {
            QTRY_VERIFY_WITH_TIMEOUT(main->isHidden(), bound::kWindowMs);
            QVERIFY(TrayIcon() && TrayIcon()->isVisible());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(main->isMinimized(), bound::kWindowMs);
            QVERIFY(main->isVisible());
            QVERIFY(!TrayIcon() || !TrayIcon()->isVisible());
        }
        main->RestoreFromTray();
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible() && !main->isMinimized(), bound::kWindowMs);
        QVERIFY(!TrayIcon() || !TrayIcon()->isVisible());
        windows.reset();
        StopTrayHost(trayer);
    }
};

int main(int argc, char** argv) {
    QTemporaryDir home;
    wavelux::test::UsePrivateUser(home.path());
    QApplication app(argc, argv);
    InstallStyleBook(app);
    LoopbackHttpServer server;
    if (!UseSettings(home.path(), CatalogueSettings(server.baseUrl())))
        return 1;
    UserDataFaultsTest test(server, PrivateDataFolder(home.path()));
    return QTest::qExec(&test, argc, argv);
}

#include "test_user_data_faults.moc"
