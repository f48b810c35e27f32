// The real player started with a plain file where its settings folder should
// be: it comes up on its defaults, shows its window, takes control messages
// and ends when told to.
#include "WaitBounds.h"
#include "platform/ControlChannel.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace wavelux;
using namespace wavelux::test;

// Runs the real player with XDG_CONFIG_HOME pointing at a plain file and checks through xdotool
// that a real X window shows up, so the whole test needs an X server and skips without DISPLAY.
class PlayerUnusableSettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;

    QString runtimeDir() const { return home.filePath(QStringLiteral("runtime")); }
    QString socketPath() const { return runtimeDir() + QStringLiteral("/WAVELUX"); }
    // initTestCase creates this path as a file, and the last check of startsAndStaysUsable
    // requires it to still be a file after the player has run.
    QString configHome() const { return home.filePath(QStringLiteral("config")); }

    // The ids of visible windows titled "WAVELUX".
    static QByteArray PlayerWindows() {
        QProcess search;
        // The anchored pattern matches only the exact title. If xdotool cannot start or finds
        // nothing, the output is empty, so callers only test for emptiness.
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--name"), QStringLiteral("^WAVELUX$")});
        search.waitForFinished(bound::kProcessMs);
        return search.readAllStandardOutput().trimmed();
    }

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the X server");
        QVERIFY(home.isValid());
        QVERIFY(QDir().mkpath(runtimeDir()));
        QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner);
        QFile ini(home.filePath(QStringLiteral("wavelux.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly)); // nothing configured: no network
        // Opening a missing path WriteOnly creates it, so the config home exists as a file before
        // any player starts.
        QFile plain(configHome());
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("a file, not a folder\n");
    }

    void startsAndStaysUsable() {
        QProcess player;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        env.insert(QStringLiteral("WAVELUX_CONFIG"), home.filePath(QStringLiteral("wavelux.ini")));
        // Unlike the offscreen platform used elsewhere, xcb puts the window on the X server, where
        // xdotool can find it.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("WAVELUX_AUDIO_SINK"), QStringLiteral("fakesink"));
        player.setProcessEnvironment(env);
        player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        player.start(QStringLiteral(WAVELUX_BIN_DIR "/WAVELUX"), {});
        QVERIFY(player.waitForStarted(bound::kProcessMs));

        bool answered = false;
        (void)QTest::qWaitFor(
            [&] {
                answered = QFile::exists(socketPath()) && SendControlMessage(socketPath(), 0, 1000);
                // The wait also ends if the player exits, so a crash on the unusable folder fails
                // at once on the state check below instead of waiting out the whole bound;
                // `answered` records which of the two ended the wait.
                return answered || player.state() != QProcess::Running;
            },
            bound::kProcessMs);
        // The state is checked first so that a player that died is reported as such, not as a
        // socket that never answered.
        QCOMPARE(player.state(), QProcess::Running);
        QVERIFY(answered);
        QTRY_VERIFY_WITH_TIMEOUT(!PlayerWindows().isEmpty(), bound::kWindowMs);

        // Still running a while later, and still answering: restore, then quit.
        // It must not end meanwhile: a fixed wait.
        QTest::qWait(1500);
        QCOMPARE(player.state(), QProcess::Running);
        QVERIFY(SendControlMessage(socketPath(), 2));
        // After message 2 the window must still be findable.
        QVERIFY(!PlayerWindows().isEmpty());
        QVERIFY(SendControlMessage(socketPath(), 1));
        QVERIFY(player.waitForFinished(bound::kProcessMs));
        QCOMPARE(player.exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.exitCode(), 0);
        QVERIFY(QFileInfo(configHome()).isFile()); // left as it was
    }
};

QTEST_GUILESS_MAIN(PlayerUnusableSettingsTest)
#include "test_player_unusable_settings.moc"
