// The real player program: one per user session, the hand-over of a second
// start, and the quit message.
#include "WaitBounds.h"
#include "platform/ControlChannel.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

using namespace wavelux;
using namespace wavelux::test;

class PlayerInstanceTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;

    QString runtimeDir() const { return home.filePath(QStringLiteral("runtime")); }
    QString socketPath() const { return runtimeDir() + QStringLiteral("/WAVELUX"); }
    QString registryPath() const {
        return home.filePath(QStringLiteral("config/Wavelux/wavelux.reg"));
    }

    std::unique_ptr<QProcess>
    startPlayer(QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) {
        auto player = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        env.insert(QStringLiteral("WAVELUX_CONFIG"), home.filePath(QStringLiteral("wavelux.ini")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("WAVELUX_AUDIO_SINK"), QStringLiteral("fakesink"));
        player->setProcessEnvironment(env);
        player->setProcessChannelMode(channels);
        player->start(QStringLiteral(WAVELUX_BIN_DIR "/WAVELUX"), {});
        return player;
    }

    // The running player takes control messages once its socket answers.
    bool waitUntilListening() {
        return QTest::qWaitFor(
            [&] {
                return QFile::exists(socketPath()) && SendControlMessage(socketPath(), 0, 1000);
            },
            bound::kProcessMs);
    }

private slots:
    void initTestCase() {
        QVERIFY(home.isValid());
        QVERIFY(QDir().mkpath(runtimeDir()));
        QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner);
        QFile ini(home.filePath(QStringLiteral("wavelux.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly)); // nothing configured: no network at all
    }

    void secondStartHandsOver() {
        auto first = startPlayer();
        QVERIFY(first->waitForStarted(bound::kProcessMs));
        QVERIFY(waitUntilListening());
        auto second = startPlayer();
        QVERIFY(second->waitForFinished(bound::kProcessMs));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);
        QVERIFY(SendControlMessage(socketPath(), 1));
        QVERIFY(first->waitForFinished(bound::kProcessMs));
        QCOMPARE(first->exitCode(), 0);
    }

    // The control channel's quit and the signals of a logout, a closed
    // terminal and Ctrl+C end the player as its close button does: the
    // window state is kept, and the program ends normally.
    void endingKeepsTheWindowState_data() {
        QTest::addColumn<int>("signalNumber"); // 0: the control channel's quit
        QTest::newRow("control channel's quit") << 0;
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void endingKeepsTheWindowState() {
        QFETCH(int, signalNumber);
        QFile::remove(registryPath());
        auto player = startPlayer();
        QVERIFY(player->waitForStarted(bound::kProcessMs));
        QVERIFY(waitUntilListening());
        QFile registry(registryPath());
        QVERIFY(registry.open(QIODevice::ReadOnly));
        const QByteArray before = registry.readAll();
        registry.close();
        QVERIFY(before.contains("\"version\"=\"4.0.4\""));
        QVERIFY(!before.contains("\"vvol\""));
        if (signalNumber == 0)
            QVERIFY(SendControlMessage(socketPath(), 1));
        else
            QCOMPARE(::kill(pid_t(player->processId()), signalNumber), 0);
        QVERIFY(player->waitForFinished(bound::kProcessMs));
        QCOMPARE(player->exitStatus(), QProcess::NormalExit);
        QCOMPARE(player->exitCode(), 0);
        QVERIFY(registry.open(QIODevice::ReadOnly));
        const QByteArray after = registry.readAll();
        QVERIFY2(after.contains("\"vvol\"=dword:") && after.contains("\"hheight\"=dword:"),
                 after.constData());
    }

    void plantedFolderAtTheSocketIsTakenOver() {
        // A folder where the control socket goes: the player, holding the
        // lock, takes the name over, so a second start still brings it back.
        QVERIFY(QDir().mkpath(socketPath()));
        auto first = startPlayer();
        QVERIFY(first->waitForStarted(bound::kProcessMs));
        QVERIFY(waitUntilListening());
        auto second = startPlayer();
        QVERIFY(second->waitForFinished(bound::kProcessMs));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);
        QVERIFY(SendControlMessage(socketPath(), 1));
        QVERIFY(first->waitForFinished(bound::kProcessMs));
    }

    void secondStartThatCannotReachThePlayerSaysSo() {
        // The running player's socket replaced by a folder: a second start
        // cannot hand over, and ends as a failed start that says why, not as
        // a quiet hand-over; no second player comes up.
        auto first = startPlayer();
        QVERIFY(first->waitForStarted(bound::kProcessMs));
        QVERIFY(waitUntilListening());
        QVERIFY(QFile::remove(socketPath()));
        QVERIFY(QDir().mkpath(socketPath()));
        auto second = startPlayer(QProcess::SeparateChannels);
        QVERIFY(second->waitForFinished(bound::kProcessMs));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 1);
        QVERIFY(second->readAllStandardError().contains("does not answer"));
        QCOMPARE(first->state(), QProcess::Running);
        first->kill();
        QVERIFY(first->waitForFinished(bound::kProcessMs));
        QVERIFY(QDir(socketPath()).removeRecursively());
    }

    void controlNumberOutOfRangeIsIgnored() {
        // 2^32 + 1 is no quit: the number is not cut to 1.
        auto player = startPlayer();
        QVERIFY(player->waitForStarted(bound::kProcessMs));
        QVERIFY(waitUntilListening());
        for (const QByteArray& line :
             {QByteArray("WXMESSAGES 4294967297\n"), QByteArray("WXMESSAGES -4294967295\n")}) {
            QLocalSocket socket;
            socket.connectToServer(socketPath());
            QVERIFY(socket.waitForConnected(bound::kProcessMs));
            socket.write(line);
            QVERIFY(socket.waitForBytesWritten(bound::kProcessMs));
            // No answer: the player closes the connection.
            socket.waitForDisconnected(bound::kProcessMs);
            QCOMPARE(socket.readAll(), QByteArray());
        }
        QVERIFY(!player->waitForFinished(1000)); // it must not end: a fixed wait
        QVERIFY(SendControlMessage(socketPath(), 0));
        QVERIFY(SendControlMessage(socketPath(), 1));
        QVERIFY(player->waitForFinished(bound::kProcessMs));
        QCOMPARE(player->exitCode(), 0);
    }

    void fiveStartsAtOnceLeaveOnePlayer() {
        std::vector<std::unique_ptr<QProcess>> players;
        for (int i = 0; i < 5; ++i)
            players.push_back(startPlayer());
        QVERIFY(waitUntilListening());
        const auto ended = [&] {
            return int(std::count_if(players.begin(), players.end(), [](const auto& player) {
                return player->state() == QProcess::NotRunning;
            }));
        };
        QTRY_COMPARE_WITH_TIMEOUT(ended(), 4, bound::kProcessMs);
        for (auto& player : players)
            if (player->state() == QProcess::NotRunning)
                QCOMPARE(player->exitCode(), 0);
        QTest::qWait(300); // the one left must go on running: a fixed wait
        int running = 0;
        for (auto& player : players)
            running += player->state() == QProcess::Running;
        QCOMPARE(running, 1);
        QVERIFY(SendControlMessage(socketPath(), 1));
        for (auto& player : players)
            QVERIFY(player->state() == QProcess::NotRunning ||
                    player->waitForFinished(bound::kProcessMs));
    }
};

QTEST_GUILESS_MAIN(PlayerInstanceTest)
#include "test_player_instance.moc"
