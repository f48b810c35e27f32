// The demo as a newcomer runs it: tools/demo/start-demo, its server and the
// real player under the X server and its window manager, started again and
// again in one home and driven by real input (xdotool). Each start plays the
// first station on a double click; a star given at the first start lights its
// station alone at every later start, and after a switch to English too. Then
// a port that another program holds moves the stations: the player downloads
// the catalogue anew, and the demo says what is lost.
#include "WaitBounds.h"
#include "WavReader.h"
#include "XInput.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <unistd.h>

using namespace wavelux::test;

namespace {

// The main window's fixed layout, in its own pixels: where its station list
// lies and how the rows stand in it. With the demo's catalogue, list row 0 is
// the header of the recommended stations, rows 1 and 2 the two recommended
// stations ("Ёлочка FM" first), row 3 the header of all stations and rows 4 to
// 7 the other four.
constexpr QPoint kListAt(9, 114);
constexpr int kListWidth = 347;
constexpr int kRowHeight = 32;
constexpr int kStationRows[] = {1, 2, 4, 5, 6, 7};
constexpr int kFirstStationRow = 1;
// A station row ends in its info cell; left of it lies the star's.
constexpr int kInfoCellWidth = 29;
constexpr int kStarCellWidth = 28;
constexpr QPoint kSettingsButton(20, 13);
constexpr QPoint kCloseButton(348, 12);
// The settings window, in its own pixels: its language list and close button.
constexpr QPoint kLanguageList(421, 274);
constexpr QPoint kSettingsClose(536, 21);
// One lit star among the six, the first.
const QString kFirstStarOnly = QStringLiteral("lit, unlit, unlit, unlit, unlit, unlit");

QRect RowRect(int row) {
    return QRect(kListAt.x(), kListAt.y() + row * kRowHeight, kListWidth, kRowHeight);
}
QRect StarCell(int row) {
    const QRect rect = RowRect(row);
    return QRect(rect.right() - kInfoCellWidth - kStarCellWidth + 1, rect.top(), kStarCellWidth,
                 rect.height());
}

// The golden fill and edge of a lit star.
int GoldPixels(const QImage& shot, const QRect& cell) {
    int gold = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            gold += c.red() > 0xC8 && c.green() > 0x80 && c.green() < 0xD0 && c.blue() < 0x80;
        }
    return gold;
}

// A star, lit or not, on a light row: a few dark pixels among light ones.
// A window that is not painted yet shows no such cell.
bool StarDrawn(const QImage& shot, const QRect& cell) {
    int dark = 0, light = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            const int least = std::min({c.red(), c.green(), c.blue()});
            dark += least < 0xD0;
            light += least >= 0xE0;
        }
    const int pixels = cell.width() * cell.height();
    return dark >= 10 && dark <= pixels / 4 && light >= pixels * 2 / 3;
}

QString FileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// X windows by an xdotool search.
QList<quint64> XSearch(const QStringList& terms) {
    QList<quint64> windows;
    const QStringList ids =
        XAsk(QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + terms)
            .split(u'\n', Qt::SkipEmptyParts);
    for (const QString& id : ids)
        windows << id.trimmed().toULongLong();
    return windows;
}

// Two seconds of the sink's file at least, and its last second and a half
// sounding: the station's music, not silence.
bool Sounding(const QString& wav) {
    const WavData data = ReadWav(wav);
    return data.seconds() >= 2.0 && data.rmsDb(data.seconds() - 1.5, data.seconds()) > -40;
}

} // namespace

class DemoStartsTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    std::unique_ptr<QProcess> demo;
    QString said; // what the demo and its player wrote
    QByteArray saidText;
    quint64 mainWindow = 0;
    QString wav;
    int starts = 0;

    QString demoFolder() const { return home.filePath(QStringLiteral("state/wavelux-demo")); }
    QString dataFile(const QString& name) const {
        return demoFolder() + QStringLiteral("/data/Wavelux/") + name;
    }
    int keptPort() const {
        return FileText(demoFolder() + QStringLiteral("/port")).trimmed().toInt();
    }
    int favouriteLines() const {
        return int(FileText(dataFile(QStringLiteral("izbrannoe.txt")))
                       .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                       .size());
    }
    // What was said so far, for a failure's message.
    const char* saidSoFar() {
        said += QString::fromUtf8(demo->readAll());
        saidText = said.toUtf8();
        return saidText.constData();
    }

    QPoint mainPlace() const { return XGeometryOf(mainWindow).value_or(QRect()).topLeft(); }
    QImage shot() const { return XShownAt(XGeometryOf(mainWindow).value_or(QRect())); }
    // The six station rows' stars as the window shows them.
    QString stars() const {
        const QImage now = shot();
        QStringList looks;
        for (int row : kStationRows)
            looks << (GoldPixels(now, StarCell(row)) >= 20 ? QStringLiteral("lit")
                                                           : QStringLiteral("unlit"));
        return looks.join(QStringLiteral(", "));
    }
    bool stationsShown() const { return StarDrawn(shot(), StarCell(kFirstStationRow)); }
    // The player's visible windows other than its main window.
    QList<quint64> otherWindows() const {
        const QString pid =
            XAsk({QStringLiteral("getwindowpid"), QString::number(mainWindow)}).trimmed();
        QList<quint64> windows = XSearch({QStringLiteral("--pid"), pid});
        windows.removeAll(mainWindow);
        return windows;
    }
    bool click(QPoint at, int times = 1) {
        return XDo({XMoveTo(at), QStringLiteral("click --repeat %1 1").arg(times)});
    }

    // Starts the demo and waits until its player shows the stations.
    void start() {
        ++starts;
        wav = home.filePath(QStringLiteral("sink%1.wav").arg(starts));
        demo = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("WAVELUX_AUDIO_SINK"),
                   QStringLiteral("audioconvert ! audio/x-raw,format=S16LE ! wavenc ! "
                                  "filesink location=%1 sync=true")
                       .arg(wav));
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            env.remove(QString::fromLatin1(name));
        demo->setProcessEnvironment(env);
        demo->setProcessChannelMode(QProcess::MergedChannels);
        // Its own process group: a failed run ends the player and the server
        // with it.
        demo->setChildProcessModifier([] { ::setpgid(0, 0); });
        said += QStringLiteral("--- start %1\n").arg(starts);
        demo->start(QStringLiteral(WAVELUX_SOURCE_DIR "/tools/demo/start-demo"),
                    {QStringLiteral(WAVELUX_BIN_DIR "/..")});
        QVERIFY(demo->waitForStarted(bound::kProcessMs));
        // The first start makes the stations' sound before the player comes up.
        // An early end of the demo ends the wait; the check below says so.
        (void)QTest::qWaitFor(
            [this] {
                saidSoFar();
                const QList<quint64> windows =
                    XSearch({QStringLiteral("--name"), QStringLiteral("^WAVELUX$")});
                mainWindow = windows.isEmpty() ? 0 : windows.first();
                return mainWindow || demo->state() != QProcess::Running;
            },
            bound::kSoundMakingMs);
        QVERIFY2(mainWindow, saidSoFar());
        QVERIFY2(QTest::qWaitFor([this] { return stationsShown(); }, bound::kRequestMs),
                 saidSoFar());
    }

    // A double click on the first station row brings its sound to the sink.
    void playFirstStation() {
        QVERIFY(click(
            mainPlace() + RowRect(kFirstStationRow).topLeft() + QPoint(60, kRowHeight / 2), 2));
        QVERIFY2(QTest::qWaitFor([this] { return Sounding(wav); }, bound::kOpeningMs), saidSoFar());
    }

    // The close button ends the player, and the demo with it, cleanly.
    void closePlayer() {
        QVERIFY(click(mainPlace() + kCloseButton));
        QVERIFY2(demo->state() == QProcess::NotRunning || demo->waitForFinished(bound::kProcessMs),
                 saidSoFar());
        QCOMPARE(demo->exitStatus(), QProcess::NormalExit);
        QVERIFY2(demo->exitCode() == 0, saidSoFar());
        // Its server has ended too: the port is free again.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, quint16(keptPort())));
    }

    // English from the settings window's language list, then the window closed.
    void switchToEnglish() {
        const QImage before = shot().copy(RowRect(0));
        QVERIFY(click(mainPlace() + kSettingsButton));
        quint64 settings = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (quint64 window : otherWindows())
                    if (XGeometryOf(window).value_or(QRect()).width() > 500)
                        settings = window;
                return settings != 0;
            },
            bound::kWindowMs));
        const QPoint settingsPlace = XGeometryOf(settings).value_or(QRect()).topLeft();
        QVERIFY(click(settingsPlace + kLanguageList));
        // Its list opens in a window of its own.
        QVERIFY(QTest::qWaitFor(
            [&] {
                QList<quint64> windows = otherWindows();
                windows.removeAll(settings);
                return !windows.isEmpty();
            },
            bound::kWindowMs));
        QVERIFY(XKey(QStringLiteral("Down Return")));
        QVERIFY2(
            QTest::qWaitFor([this] { return QFile::exists(dataFile(QStringLiteral("ENWX.zip"))); },
                            bound::kRequestMs),
            saidSoFar());
        QVERIFY(click(settingsPlace + kSettingsClose));
        QVERIFY(
            QTest::qWaitFor([&] { return !otherWindows().contains(settings); }, bound::kWindowMs));
        // The list is built anew once its header speaks English and the
        // stations are back in it.
        QVERIFY(
            QTest::qWaitFor([&] { return shot().copy(RowRect(0)) != before && stationsShown(); },
                            bound::kRequestMs));
    }

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the X server");
        QVERIFY(home.isValid());
        const QString runtime = home.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner));
    }

    void cleanup() {
        if (demo && demo->state() != QProcess::NotRunning) {
            ::kill(-pid_t(demo->processId()), SIGKILL);
            demo->waitForFinished(bound::kProcessMs);
        }
    }

    void threeStartsPlayAndKeepTheStar() {
        start();
        if (QTest::currentTestFailed())
            return;
        const int port = keptPort();
        QVERIFY(port > 0);
        playFirstStation();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(click(mainPlace() + StarCell(kFirstStationRow).center()));
        QTRY_COMPARE_WITH_TIMEOUT(favouriteLines(), 1, bound::kFileMs);
        QTRY_COMPARE_WITH_TIMEOUT(stars(), kFirstStarOnly, bound::kWindowMs);
        closePlayer();
        if (QTest::currentTestFailed())
            return;

        // From the second start on the player keeps the catalogue it downloaded
        // (its refresh date is a week ahead from the second start), with the
        // addresses of the first.
        for (int again = 2; again <= 3; ++again) {
            start();
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(keptPort(), port);
            QVERIFY2(!said.contains(QStringLiteral("gone")), saidSoFar());
            QTRY_COMPARE_WITH_TIMEOUT(stars(), kFirstStarOnly, bound::kWindowMs);
            playFirstStation();
            if (QTest::currentTestFailed())
                return;
            if (again == 3) {
                switchToEnglish();
                if (QTest::currentTestFailed())
                    return;
                QTRY_COMPARE_WITH_TIMEOUT(stars(), kFirstStarOnly, bound::kWindowMs);
            }
            closePlayer();
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(favouriteLines(), 1);
    }

    void takenPortMovesTheStations() {
        const int old = keptPort();
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, quint16(old)));
        start();
        if (QTest::currentTestFailed())
            return;
        saidSoFar();
        QVERIFY(keptPort() > 0 && keptPort() != old);
        QVERIFY2(said.contains(QStringLiteral("port %1 is taken").arg(old)), saidSoFar());
        QVERIFY2(said.contains(QStringLiteral("Favourites made on port %1 are gone").arg(old)),
                 saidSoFar());
        // What was cached from the old port is gone: the stations play from
        // the new one, and the old star lights nothing. The language chosen
        // before stays: only the English catalogue came anew.
        playFirstStation();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QFile::exists(dataFile(QStringLiteral("ENWX.zip"))));
        QVERIFY(!QFile::exists(dataFile(QStringLiteral("RUWX.zip"))));
        QTRY_COMPARE_WITH_TIMEOUT(
            stars(), QStringLiteral("unlit, unlit, unlit, unlit, unlit, unlit"), bound::kWindowMs);
        closePlayer();
    }
};

QTEST_MAIN(DemoStartsTest)
#include "test_demo_starts.moc"
