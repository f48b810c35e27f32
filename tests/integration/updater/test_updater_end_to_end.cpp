// The real programs on loopback: a running player, the updater started with
// the language code and its automation switch, a build signed with wxsign,
// and what each outcome leaves in the program folder.
#include "DeadAddress.h"
#include "LoopbackHttpServer.h"
#include "logic/update/CheckProgramUpdate.h"
#include "net/HttpClient.h"
#include "platform/ControlChannel.h"
#include "platform/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace wavelux;
using wavelux::test::DeadLoopbackAddress;
using wavelux::test::LoopbackHttpServer;
using wavelux::test::ScriptedResponse;

namespace {

constexpr char UpdatePath[] = "/player/player_win/update/WAVELUX.exe";
const QString ServerDownEn = QStringLiteral("The server is temporarily unavailable, try later");
const QString ServerDownRu = QStringLiteral("Сервер временно недоступен попробуйте позднее !");

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

class TestUpdaterEndToEnd : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    LoopbackHttpServer server;
    QByteArray oldPlayer; // the installed player's bytes
    QByteArray newBuild;  // the same program, signed
    QString publicKey;

    QString path(const QString& name) const { return home->filePath(name); }
    QString runtimeDir() const { return path("runtime"); }
    QString playerFile() const { return path("install/WAVELUX"); }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home->path());
        env.insert("XDG_CONFIG_HOME", path("config"));
        env.insert("XDG_DATA_HOME", path("data"));
        env.insert("XDG_CACHE_HOME", path("cache"));
        env.insert("XDG_RUNTIME_DIR", runtimeDir());
        env.insert("WAVELUX_CONFIG", path("wavelux.ini"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("WAVELUX_AUDIO_SINK", "fakesink");
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            env.remove(name);
        return env;
    }

    void writeConfig(const QString& updateHost) {
        QFile ini(path("wavelux.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[update]\nhost=" + updateHost.toUtf8() +
                  "\npublisher_key=" + publicKey.toUtf8() + "\n");
    }

    std::unique_ptr<QProcess> startPlayer() {
        auto player = std::make_unique<QProcess>();
        player->setProcessEnvironment(environment());
        player->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        player->start(playerFile(), {});
        return player;
    }

    bool playerAnswers(int withinMs) {
        const QString socket = runtimeDir() + "/WAVELUX";
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < withinMs) {
            if (QFile::exists(socket) && SendControlMessage(socket, 0, 1000))
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    bool lockHeld() const {
        SingleInstance probe(runtimeDir());
        return probe.Acquire() == SingleInstance::State::AnotherRuns;
    }

    // Runs the updater to its end and returns what it wrote on its standard output.
    QString runUpdater(const QStringList& arguments) {
        QProcess updater;
        QProcessEnvironment env = environment();
        env.insert("WAVELUX_UPDATER_AUTOMATE", "1");
        updater.setProcessEnvironment(env);
        updater.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        updater.start(path("install/Updater"), arguments);
        if (!updater.waitForFinished(60000)) {
            updater.kill();
            updater.waitForFinished();
            return "updater did not end";
        }
        return QString::fromUtf8(updater.readAllStandardOutput());
    }

    void quitPlayerAndWait() {
        SendControlMessage(runtimeDir() + "/WAVELUX", 1);
        QTRY_VERIFY_WITH_TIMEOUT(!lockHeld(), 10000);
    }

private slots:
    void init() {
        home = std::make_unique<QTemporaryDir>();
        QVERIFY(home->isValid());
        QVERIFY(QDir().mkpath(runtimeDir()));
        QVERIFY(QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner |
                                                        QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner));
        QVERIFY(QDir().mkpath(path("install")));
        QVERIFY(QFile::copy(WAVELUX_BIN_DIR "/WAVELUX", playerFile()));
        QVERIFY(QFile::copy(WAVELUX_BIN_DIR "/Updater", path("install/Updater")));
        oldPlayer = ReadAll(playerFile());
        QVERIFY(!oldPlayer.isEmpty());

        QVERIFY(Run(WAVELUX_BIN_DIR "/wxsign", {"keygen", path("public.key"), path("secret.key")}));
        QCOMPARE(QFile::permissions(path("secret.key")) & 0x0077, QFileDevice::Permissions());
        publicKey = QString::fromLatin1(ReadAll(path("public.key")).trimmed());
        QVERIFY(QFile::copy(playerFile(), path("new-build")));
        QVERIFY(Run(WAVELUX_BIN_DIR "/wxsign", {"sign", path("secret.key"), path("new-build")}));
        newBuild = ReadAll(path("new-build"));
        QCOMPARE(newBuild.size(), oldPlayer.size() + 80);
        QVERIFY(Run(WAVELUX_BIN_DIR "/wxsign", {"verify", path("public.key"), path("new-build")}));
        writeConfig(server.baseUrl());
    }

    void cleanup() {
        if (lockHeld())
            quitPlayerAndWait();
        home.reset();
    }

    void replacesTheRunningPlayer() {
        ScriptedResponse script;
        script.body = newBuild;
        script.bytesPerSecond = int(newBuild.size()); // about a second, so progress shows
        server.setResponse(UpdatePath, script);
        const auto oldPermissions = QFile::permissions(playerFile());
        auto player = startPlayer();
        QVERIFY(player->waitForStarted());
        QVERIFY(playerAnswers(20000));

        const QString output = runUpdater({"en"});
        QVERIFY2(!output.contains("message:"), qPrintable(output));
        const QStringList progress = output.split('\n', Qt::SkipEmptyParts);
        QVERIFY2(progress.size() >= 3, qPrintable(output));
        QCOMPARE(progress.last(), "label1: 100 %");
        QVERIFY(player->state() == QProcess::NotRunning || player->waitForFinished(10000));
        QCOMPARE(player->exitCode(), 0);

        QCOMPARE(ReadAll(playerFile()), newBuild);
        QCOMPARE(QFile::permissions(playerFile()), oldPermissions);
        QVERIFY(!QFile::exists(path("install/WAVELUX.tmp")));
        // The new player runs and owns the single-instance marker.
        QVERIFY(playerAnswers(20000));
        QVERIFY(lockHeld());
        quitPlayerAndWait();
    }

    void versionServiceStartsTheUpdater() {
        // The player's check with the real starter: the updater it starts
        // inherits this process's environment, automation switch included.
        server.setBody("/player/statwinplayer/Version.php", "Wavelux_4.0.5\r\n");
        server.setBody(UpdatePath, newBuild);
        auto player = startPlayer();
        QVERIFY(player->waitForStarted());
        QVERIFY(playerAnswers(20000));
        const QProcessEnvironment saved = QProcessEnvironment::systemEnvironment();
        QProcessEnvironment env = environment();
        env.insert("WAVELUX_UPDATER_AUTOMATE", "1");
        for (const QString& name : env.keys())
            qputenv(name.toLocal8Bit().constData(), env.value(name).toLocal8Bit());
        HttpClient client;
        const UpdateCheckOutcome outcome = CheckProgramUpdate(
            client, server.baseUrl(), "en", StartDetachedProcess, path("install/Updater"));
        for (const QString& name : env.keys())
            if (saved.contains(name))
                qputenv(name.toLocal8Bit().constData(), saved.value(name).toLocal8Bit());
            else
                qunsetenv(name.toLocal8Bit().constData());
        QCOMPARE(outcome, UpdateCheckOutcome::UpdaterStarted);

        QTRY_VERIFY_WITH_TIMEOUT(ReadAll(playerFile()) == newBuild, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(player->state() == QProcess::NotRunning, 10000);
        QVERIFY(playerAnswers(20000));
        QVERIFY(lockHeld());
        quitPlayerAndWait();
    }

    void failuresLeaveTheOldPlayer_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        QTest::newRow("truncated") << "truncated"
                                   << "en" << ServerDownEn;
        QTest::newRow("bad signature") << "bad signature"
                                       << "en" << ServerDownEn;
        QTest::newRow("no signature") << "no signature"
                                      << "ru" << ServerDownRu;
        QTest::newRow("unreachable server") << "unreachable"
                                            << "" << ServerDownRu;
    }
    void failuresLeaveTheOldPlayer() {
        QFETCH(QString, fault);
        QFETCH(QString, language);
        QFETCH(QString, message);
        ScriptedResponse script;
        script.body = newBuild;
        if (fault == "truncated")
            script.closeAfterBytes = newBuild.size() / 2;
        if (fault == "bad signature")
            script.body[newBuild.size() - 10] ^= 0x40;
        if (fault == "no signature")
            script.body = oldPlayer;
        server.setResponse(UpdatePath, script);
        if (fault == "unreachable")
            writeConfig(DeadLoopbackAddress());
        auto player = startPlayer();
        QVERIFY(player->waitForStarted());
        QVERIFY(playerAnswers(20000));

        const QString output =
            runUpdater(language.isEmpty() ? QStringList() : QStringList{language});
        QVERIFY2(output.contains("message: " + message + "\n"), qPrintable(output));
        QCOMPARE(player->state(), QProcess::Running);
        QVERIFY(playerAnswers(2000));
        QCOMPARE(ReadAll(playerFile()), oldPlayer);
        QVERIFY(QFile::permissions(playerFile()) & QFileDevice::ExeOwner);
        quitPlayerAndWait();
        QVERIFY(player->state() == QProcess::NotRunning || player->waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(TestUpdaterEndToEnd)
#include "test_updater_end_to_end.moc"
