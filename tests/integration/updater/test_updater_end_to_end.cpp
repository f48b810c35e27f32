// The real programs on loopback: a running player, the updater started with
// the language code and its automation switch, builds signed with wxsign as
// a version, hostile hosts and a second updater, and what each outcome leaves
// in the program folder.
#include "DeadAddress.h"
#include "FUpdater.h"
#include "FileContents.h"
#include "LoopbackHttpServer.h"
#include "WaitBounds.h"
#include "logic/update/CheckProgramUpdate.h"
#include "net/HttpClient.h"
#include "platform/ControlChannel.h"
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

using namespace wavelux;
using wavelux::test::DeadLoopbackAddress;
using wavelux::test::FileBytes;
using wavelux::test::LoopbackHttpServer;
using wavelux::test::ScriptedResponse;
namespace bound = wavelux::test::bound;

namespace {

// Path the updater requests from the update host; each test scripts the loopback server's answer
// here.
constexpr char UpdatePath[] = "/player/player_win/update/WAVELUX.exe";
// Failure text expected after "message: " when the updater runs with language en.
const QString ServerDownEn = QStringLiteral("The server is temporarily unavailable, try later");
// Expected for ru, and also when the updater gets no language argument, as the unreachable-server
// row shows.
const QString ServerDownRu = QStringLiteral("Сервер временно недоступен попробуйте позднее !");
// The installed player runs as Wavelux_4.0.4; the new build is signed as the next.
constexpr char NewTag[] = "Wavelux_4.0.5";
// init checks that signing grows the image by exactly this many bytes, so a signed build is the
// unchanged image followed by a fixed-size trailer; the tampering offsets below fall inside or
// before it.
constexpr qsizetype TrailerSize = 13 + 1 + 19 + 64;
// An updater's run to its end: beside a child's start and end, its own waits
// on the players (the old one's end, the new one's answer, a late end; 40 s
// at most).
constexpr int UpdaterRunMs = 40'000 + bound::kProcessMs;

// True only if the program started, ended within bound::kProcessMs, did not crash and exited 0;
// standard output is copied to `output` either way.
bool Run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    const bool ran = process.waitForFinished(bound::kProcessMs) &&
                     process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output)
        *output = process.readAllStandardOutput();
    return ran;
}

// Every file of `folder` with its bytes.
QMap<QString, QByteArray> Contents(const QString& folder) {
    // Only the folder's own files, hidden and system ones included, keyed by name; subfolders are
    // not entered, so two snapshots match only if no file there was added, removed or changed.
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        files.insert(name, FileBytes(folder + '/' + name));
    return files;
}

// Names of the updater's download files and of WAVELUX.old, matched case-sensitively; an empty
// list after a run means nothing was left behind.
QStringList Leftovers(const QString& folder) {
    return QDir(folder).entryList({"WAVELUX.tmp*", "WAVELUX.old"},
                                  QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive);
}

} // namespace

// init gives each test a fresh home: a copied player and updater in install/, a new key pair, and
// a config that points the update host at the loopback server. cleanup quits any player still
// holding the lock before that home is deleted.
class TestUpdaterEndToEnd : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    // Lives for the whole test class; each test sets the body or script it needs at UpdatePath.
    LoopbackHttpServer server;
    QByteArray oldPlayer; // the installed player's bytes
    QByteArray newBuild;  // the same program, signed
    // Public key from wxsign keygen, written into the config as publisher_key.
    QString publicKey;

    QString path(const QString& name) const { return home->filePath(name); }
    QString runtimeDir() const { return path("runtime"); }
    QString playerFile() const { return path("install/WAVELUX"); }

    // Points home, the XDG folders and the config file into the temporary home, so player and
    // updater find each other through runtime/WAVELUX. The offscreen platform and the fakesink
    // audio sink let the player run without a display or sound.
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
        // Proxy variables are dropped so requests reach the loopback server directly.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            env.remove(name);
        return env;
    }

    // Rewrites the whole config; failuresLeaveTheOldPlayer calls it again to point the host at a
    // dead address.
    void writeConfig(const QString& updateHost) {
        QFile ini(path("wavelux.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[update]\nhost=" + updateHost.toUtf8() +
                  "\npublisher_key=" + publicKey.toUtf8() + "\n");
    }

    // Starts the copied player in the temporary home; callers then wait with waitForStarted and
    // playerAnswers.
    std::unique_ptr<QProcess> startPlayer() {
        auto player = std::make_unique<QProcess>();
        player->setProcessEnvironment(environment());
        player->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        player->start(playerFile(), {});
        return player;
    }

    // Polls for up to bound::kProcessMs until the socket file exists and a control message with
    // lParam 0 is delivered within 1000 ms, which shows that some player is running and listening.
    bool playerAnswers() {
        const QString socket = runtimeDir() + "/WAVELUX";
        return QTest::qWaitFor(
            [&] { return QFile::exists(socket) && SendControlMessage(socket, 0, 1000); },
            bound::kProcessMs);
    }

    // Tries the single-instance lock in the runtime folder; AnotherRuns means a player holds it.
    bool lockHeld() const {
        SingleInstance probe(runtimeDir());
        return probe.Acquire() == SingleInstance::State::AnotherRuns;
    }

    // `image` signed with wxsign as version `tag`.
    QByteArray signedBuild(const QByteArray& image, const QString& tag) {
        QFile::remove(path("signed"));
        QFile file(path("signed"));
        if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size())
            return {};
        file.close();
        // wxsign signs the file in place with the secret key and `tag`, so the result is read back
        // from the same path. Any failure yields an empty array, which callers check.
        if (!Run(WAVELUX_BIN_DIR "/wxsign", {"sign", path("secret.key"), tag, path("signed")}))
            return {};
        return FileBytes(path("signed"));
    }

    std::unique_ptr<QProcess> startUpdater(const QStringList& arguments) {
        auto updater = std::make_unique<QProcess>();
        QProcessEnvironment env = environment();
        // With this switch set, the tests expect the updater's progress lines and its "message:
        // <text>" failure line on standard output.
        env.insert("WAVELUX_UPDATER_AUTOMATE", "1");
        updater->setProcessEnvironment(env);
        updater->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        updater->start(path("install/Updater"), arguments);
        return updater;
    }

    // Runs the updater to its end and returns what it wrote on its standard output.
    QString runUpdater(const QStringList& arguments) {
        // On timeout the updater is killed and a fixed text is returned in place of its output.
        const auto updater = startUpdater(arguments);
        if (!updater->waitForFinished(UpdaterRunMs)) {
            updater->kill();
            updater->waitForFinished(bound::kProcessMs);
            return "updater did not end";
        }
        return QString::fromUtf8(updater->readAllStandardOutput());
    }

    // Sends lParam 1 and waits until the lock is free; the send result is ignored, so this also
    // returns when no player is left.
    void quitPlayerAndWait() {
        SendControlMessage(runtimeDir() + "/WAVELUX", 1);
        QTRY_VERIFY_WITH_TIMEOUT(!lockHeld(), bound::kProcessMs);
    }

private slots:
    void init() {
        home = std::make_unique<QTemporaryDir>();
        QVERIFY(home->isValid());
        QVERIFY(QDir().mkpath(runtimeDir()));
        // Owner-only access, as the XDG base directory rules require for XDG_RUNTIME_DIR.
        QVERIFY(QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner |
                                                        QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner));
        QVERIFY(QDir().mkpath(path("install")));
        QVERIFY(QFile::copy(WAVELUX_BIN_DIR "/WAVELUX", playerFile()));
        QVERIFY(QFile::copy(WAVELUX_BIN_DIR "/Updater", path("install/Updater")));
        oldPlayer = FileBytes(playerFile());
        QVERIFY(!oldPlayer.isEmpty());

        QVERIFY(Run(WAVELUX_BIN_DIR "/wxsign", {"keygen", path("public.key"), path("secret.key")}));
        // 0x0077 covers the group and other bits of QFileDevice::Permissions, so keygen must leave
        // the secret key readable by its owner alone.
        QCOMPARE(QFile::permissions(path("secret.key")) & 0x0077, QFileDevice::Permissions());
        publicKey = QString::fromLatin1(FileBytes(path("public.key")).trimmed());
        newBuild = signedBuild(oldPlayer, NewTag);
        QCOMPARE(newBuild.size(), oldPlayer.size() + TrailerSize);
        QByteArray shown;
        QVERIFY(
            Run(WAVELUX_BIN_DIR "/wxsign", {"verify", path("public.key"), path("signed")}, &shown));
        // verify prints the signed tag and a newline, here "Wavelux_4.0.5\n", which confirms the
        // key pair and tag before any test uses newBuild.
        QCOMPARE(shown, QByteArray(NewTag) + "\n");
        writeConfig(server.baseUrl());
    }

    void cleanup() {
        // A test that fails midway may leave a player running, and it is quit here.
        if (lockHeld())
            quitPlayerAndWait();
        home.reset();
    }

    void replacesTheRunningPlayer() {
        ScriptedResponse script;
        script.body = newBuild;
        // At one build's size per second the transfer lasts about a second, so several progress
        // lines appear.
        script.bytesPerSecond = int(newBuild.size()); // about a second, so progress shows
        server.setResponse(UpdatePath, script);
        const auto oldPermissions = QFile::permissions(playerFile());
        auto player = startPlayer();
        QVERIFY(player->waitForStarted(bound::kProcessMs));
        QVERIFY(playerAnswers());

        const QString output = runUpdater({"en"});
        QVERIFY2(!output.contains("message:"), qPrintable(output));
        // Empty lines are skipped; at least three lines ending with "label1: 100 %" show that
        // progress was reported up to completion.
        const QStringList progress = output.split('\n', Qt::SkipEmptyParts);
        QVERIFY2(progress.size() >= 3, qPrintable(output));
        QCOMPARE(progress.last(), "label1: 100 %");
        // Once the updater has ended, the old player must already be gone or end shortly, and it
        // must exit with code 0.
        QVERIFY(player->state() == QProcess::NotRunning ||
                player->waitForFinished(bound::kProcessMs));
        QCOMPARE(player->exitCode(), 0);

        QCOMPARE(FileBytes(playerFile()), newBuild);
        // The replaced file keeps the old file's permission bits, and no download or WAVELUX.old
        // remains.
        QCOMPARE(QFile::permissions(playerFile()), oldPermissions);
        QCOMPARE(Leftovers(path("install")), QStringList());
        // The new player runs and owns the single-instance marker.
        QVERIFY(playerAnswers());
        QVERIFY(lockHeld());
        quitPlayerAndWait();
    }

    void versionServiceStartsTheUpdater() {
        // The player's check with the real starter: the updater it starts
        // inherits this process's environment, automation switch included.
        server.setBody("/player/statwinplayer/Version.php", "Wavelux_4.0.5\r\n");
        // The version service answers the next tag, with a CRLF ending, and this path serves the
        // signed build that the started updater downloads.
        server.setBody(UpdatePath, newBuild);
        auto player = startPlayer();
        QVERIFY(player->waitForStarted(bound::kProcessMs));
        QVERIFY(playerAnswers());
        // The detached updater takes this process's environment, so the test's own variables are
        // set to the player's environment plus the switch for this one call.
        const QProcessEnvironment saved = QProcessEnvironment::systemEnvironment();
        QProcessEnvironment env = environment();
        env.insert("WAVELUX_UPDATER_AUTOMATE", "1");
        for (const QString& name : env.keys())
            qputenv(name.toLocal8Bit().constData(), env.value(name).toLocal8Bit());
        HttpClient client;
        const UpdateCheckOutcome outcome = CheckProgramUpdate(
            client, server.baseUrl(), "en", StartDetachedProcess, path("install/Updater"));
        // Each touched variable is put back to its saved value, or removed if it did not exist
        // before.
        for (const QString& name : env.keys())
            if (saved.contains(name))
                qputenv(name.toLocal8Bit().constData(), saved.value(name).toLocal8Bit());
            else
                qunsetenv(name.toLocal8Bit().constData());
        QCOMPARE(outcome, UpdateCheckOutcome::UpdaterStarted);

        // The updater runs detached, so its success is seen only through the file turning into
        // newBuild and the old player then ending.
        QTRY_VERIFY_WITH_TIMEOUT(FileBytes(playerFile()) == newBuild, UpdaterRunMs);
        QTRY_VERIFY_WITH_TIMEOUT(player->state() == QProcess::NotRunning, bound::kProcessMs);
        QVERIFY(playerAnswers());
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
        // With no language argument, the Russian text is expected.
        QTest::newRow("unreachable server") << "unreachable"
                                            << "" << ServerDownRu;
    }
    void failuresLeaveTheOldPlayer() {
        QFETCH(QString, fault);
        QFETCH(QString, language);
        QFETCH(QString, message);
        ScriptedResponse script;
        script.body = newBuild;
        // The server closes the connection after half the bytes.
        if (fault == "truncated")
            script.closeAfterBytes = newBuild.size() / 2;
        // Flips bit 0x40 of the byte 10 from the end, which lies inside the appended trailer.
        if (fault == "bad signature")
            script.body[newBuild.size() - 10] ^= 0x40;
        // An unsigned image: the old player's bytes with no trailer at all.
        if (fault == "no signature")
            script.body = oldPlayer;
        server.setResponse(UpdatePath, script);
        // The config now names an address where nothing listens.
        if (fault == "unreachable")
            writeConfig(DeadLoopbackAddress());
        auto player = startPlayer();
        QVERIFY(player->waitForStarted(bound::kProcessMs));
        QVERIFY(playerAnswers());

        const auto updater =
            startUpdater(language.isEmpty() ? QStringList() : QStringList{language});
        QString output;
        // Output is gathered in pieces until the failure line appears, while the updater may still
        // be running.
        QTRY_VERIFY_WITH_TIMEOUT(
            (output += QString::fromUtf8(updater->readAllStandardOutput())).contains("message:"),
            UpdaterRunMs);
        // The failed download is gone by the time the failure is shown.
        QCOMPARE(Leftovers(path("install")), QStringList());
        // After the end, the whole line including its newline must match the expected text.
        QVERIFY(updater->waitForFinished(UpdaterRunMs));
        output += QString::fromUtf8(updater->readAllStandardOutput());
        QVERIFY2(output.contains("message: " + message + "\n"), qPrintable(output));
        QCOMPARE(Leftovers(path("install")), QStringList());
        // A failed update leaves the old player running and answering, with its bytes unchanged
        // and still executable.
        QCOMPARE(player->state(), QProcess::Running);
        QVERIFY(playerAnswers());
        QCOMPARE(FileBytes(playerFile()), oldPlayer);
        QVERIFY(QFile::permissions(playerFile()) & QFileDevice::ExeOwner);
        quitPlayerAndWait();
        QVERIFY(player->state() == QProcess::NotRunning ||
                player->waitForFinished(bound::kProcessMs));
    }

    void builtVersionIsThePlayers() {
        // The updater's own version tag must be the player's compiled-in tag;
        // installedSignedVersionCounts relies on that.
        QCOMPARE(UpdaterBuiltVersionTag(), QString::fromLatin1(ProgramVersionTag));
    }

    void twoUpdatersAtOnce() {
        // The first updater gets the signed build, slowly; the host then hands
        // whoever asks next bytes of its own.
        ScriptedResponse slow;
        slow.body = newBuild;
        // At a third of the size per second the first download takes about three seconds, which
        // leaves time to start a second updater.
        slow.bytesPerSecond = int(newBuild.size() / 3);
        server.setResponse(UpdatePath, slow);
        server.clearRequests();
        // A shell script that creates the file "taken" when run; the last check proves it never
        // ran.
        const QByteArray hostile = "#!/bin/sh\necho taken > '" + path("taken").toUtf8() + "'\n";
        auto player = startPlayer();
        QVERIFY(player->waitForStarted(bound::kProcessMs));
        QVERIFY(playerAnswers());

        auto first = startUpdater({"en"});
        // The body is switched only after the first request is counted.
        QTRY_VERIFY_WITH_TIMEOUT(server.requestCount(UpdatePath) == 1, bound::kProcessMs);
        server.setBody(UpdatePath, hostile);
        QTRY_VERIFY_WITH_TIMEOUT(Leftovers(path("install")).size() == 1, bound::kFileMs);
        const QString downloading = Leftovers(path("install")).value(0);
        // The download in progress keeps growing, so its bytes are replaced by a fixed mark and
        // only its name and the other files are compared.
        auto filesBeside = [&] {
            QMap<QString, QByteArray> files = Contents(path("install"));
            files[downloading] = "(growing)";
            return files;
        };
        const QMap<QString, QByteArray> installBefore = filesBeside();
        const QMap<QString, QByteArray> runtimeBefore = Contents(runtimeDir());

        // The second updater must back off at once, with exit code 1, no output, no request and no
        // change to either folder, while the first keeps running.
        auto second = startUpdater({"en"});
        QVERIFY(second->waitForFinished(bound::kProcessMs));
        QCOMPARE(second->exitCode(), 1);
        QCOMPARE(QString::fromUtf8(second->readAllStandardOutput()), QString());
        QCOMPARE(server.requestCount(UpdatePath), 1);
        QCOMPARE(filesBeside(), installBefore);
        QCOMPARE(Contents(runtimeDir()), runtimeBefore);
        QCOMPARE(first->state(), QProcess::Running);

        QVERIFY(first->waitForFinished(UpdaterRunMs));
        const QString output = QString::fromUtf8(first->readAllStandardOutput());
        QVERIFY2(!output.contains("message:"), qPrintable(output));
        QCOMPARE(FileBytes(playerFile()), newBuild);
        QCOMPARE(Leftovers(path("install")), QStringList());
        QVERIFY(playerAnswers());

        // Once the first has ended, the next one runs, and refuses the host's bytes.
        const QString refused = runUpdater({"en"});
        // The host still serves the unsigned script, so it is refused with the server text, the
        // player stays the new build and "taken" never appears.
        QVERIFY2(refused.contains("message: " + ServerDownEn + "\n"), qPrintable(refused));
        QCOMPARE(FileBytes(playerFile()), newBuild);
        QVERIFY(!QFile::exists(path("taken")));
        QVERIFY(playerAnswers());
        quitPlayerAndWait();
    }

    void signedBuilds_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("tamper"); // "", "image", "tag", "signature"
        QTest::addColumn<bool>("installed");
        QTest::newRow("older") << "Wavelux_4.0.3"
                               << "" << false;
        QTest::newRow("older, far") << "Wavelux_3.9.99"
                                    << "" << false;
        QTest::newRow("the running version") << "Wavelux_4.0.4"
                                             << "" << false;
        QTest::newRow("the running version, written longer") << "Wavelux_4.0.4.0"
                                                             << "" << false;
        QTest::newRow("newer") << "Wavelux_4.0.5"
                               << "" << true;
        QTest::newRow("newer, by a further number") << "Wavelux_4.0.4.1"
                                                    << "" << true;
        QTest::newRow("tampered image") << "Wavelux_4.0.5"
                                        << "image" << false;
        QTest::newRow("tampered tag") << "Wavelux_4.0.5"
                                      << "tag" << false;
        QTest::newRow("tampered signature") << "Wavelux_4.0.5"
                                            << "signature" << false;
    }
    void signedBuilds() {
        QFETCH(QString, tag);
        QFETCH(QString, tamper);
        QFETCH(bool, installed);
        QByteArray build = signedBuild(oldPlayer, tag);
        QVERIFY(!build.isEmpty());
        // The image ends and the trailer begins at the old player's size.
        const qsizetype trailerAt = oldPlayer.size();
        if (tamper == "image")
            build[trailerAt / 2] = char(build[trailerAt / 2] ^ 0x20);
        if (tamper == "tag") // a later version than the one signed
            build[trailerAt + tag.size() - 1] = '9';
        if (tamper == "signature")
            build[build.size() - 33] = char(build[build.size() - 33] ^ 0x01);
        server.setBody(UpdatePath, build);
        auto player = startPlayer();
        QVERIFY(player->waitForStarted(bound::kProcessMs));
        QVERIFY(playerAnswers());

        const QString output = runUpdater({"en"});
        // The failure text appears exactly when the build is not installed, and in either case the
        // player file stays executable.
        QCOMPARE(output.contains("message: " + ServerDownEn + "\n"), !installed);
        QCOMPARE(FileBytes(playerFile()), installed ? build : oldPlayer);
        QVERIFY(QFile::permissions(playerFile()) & QFileDevice::ExeOwner);
        // When installed, the old player ends and a new one answers; otherwise the old one keeps
        // running.
        if (installed)
            QVERIFY(player->state() == QProcess::NotRunning ||
                    player->waitForFinished(bound::kProcessMs));
        else
            QCOMPARE(player->state(), QProcess::Running);
        QVERIFY(playerAnswers());
        quitPlayerAndWait();
    }

    void installedSignedVersionCounts() {
        // Once 4.0.5 is installed, 4.0.5 again or anything older is refused,
        // although this updater itself was built as 4.0.4.
        QFile installed(playerFile());
        QVERIFY(installed.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(installed.write(newBuild), newBuild.size());
        installed.close();
        for (const QString& tag :
             {QStringLiteral("Wavelux_4.0.5"), QStringLiteral("Wavelux_4.0.4.9")}) {
            server.setBody(UpdatePath, signedBuild(oldPlayer, tag));
            const QString output = runUpdater({"en"});
            QVERIFY2(output.contains("message: " + ServerDownEn + "\n"), qPrintable(tag));
            QCOMPARE(FileBytes(playerFile()), newBuild);
        }
        // No player was started here, so one is quit only if a run left one holding the lock.
        if (lockHeld())
            quitPlayerAndWait();
    }

    void playerThatDoesNotEnd() {
        server.setBody(UpdatePath, newBuild);
        auto player = startPlayer();
        QVERIFY(player->waitForStarted(bound::kProcessMs));
        QVERIFY(playerAnswers());
        // Stopped, it holds its lock and answers nothing; it goes on, and
        // acts on the quit, only once the updater has given up on it.
        const pid_t stopped = pid_t(player->processId());
        // SIGSTOP freezes the player with its lock and socket in place, so it can neither answer
        // nor end until SIGCONT.
        QCOMPARE(::kill(stopped, SIGSTOP), 0);
        auto updater = startUpdater({"en"});
        QString output;
        // The failure line shows the updater gave up on the frozen player within UpdaterRunMs.
        QTRY_VERIFY_WITH_TIMEOUT(
            (output += QString::fromUtf8(updater->readAllStandardOutput())).contains("message:"),
            UpdaterRunMs);
        ::kill(stopped, SIGCONT);
        // After SIGCONT the old player ends, the file keeps its old bytes and the old program runs
        // again.
        QVERIFY(updater->waitForFinished(UpdaterRunMs));
        output += QString::fromUtf8(updater->readAllStandardOutput());
        QVERIFY2(output.contains("message: " + ServerDownEn + "\n"), qPrintable(output));
        QCOMPARE(FileBytes(playerFile()), oldPlayer);
        QVERIFY(player->state() == QProcess::NotRunning ||
                player->waitForFinished(bound::kProcessMs));
        // The old program, started again.
        QVERIFY(playerAnswers());
        QVERIFY(lockHeld());
        quitPlayerAndWait();
    }

    void newProgramThatFailsToStart_data() {
        QTest::addColumn<QByteArray>("image");
        // Both rows are signed validly, so they pass verification and fail only when started: 5000
        // bytes that are no program, and a script that exits 3 at once.
        QTest::newRow("not a program") << QByteArray(5000, 'x');
        QTest::newRow("ends at once") << QByteArray("#!/bin/sh\nexit 3\n");
    }
    void newProgramThatFailsToStart() {
        QFETCH(QByteArray, image);
        const QByteArray build = signedBuild(image, NewTag);
        QVERIFY(!build.isEmpty());
        server.setBody(UpdatePath, build);
        const auto oldPermissions = QFile::permissions(playerFile());
        auto player = startPlayer();
        QVERIFY(player->waitForStarted(bound::kProcessMs));
        QVERIFY(playerAnswers());

        // The updater installs the build, sees it fail, restores the old file with its bytes and
        // permission bits and starts it again.
        const QString output = runUpdater({"en"});
        QVERIFY2(output.contains("message: " + ServerDownEn + "\n"), qPrintable(output));
        QVERIFY(player->state() == QProcess::NotRunning ||
                player->waitForFinished(bound::kProcessMs));
        // The old program is back, whole, and runs again.
        QCOMPARE(FileBytes(playerFile()), oldPlayer);
        QCOMPARE(QFile::permissions(playerFile()), oldPermissions);
        QCOMPARE(Leftovers(path("install")), QStringList());
        QVERIFY(playerAnswers());
        QVERIFY(lockHeld());
        quitPlayerAndWait();
    }

    void leftoversOfAKilledUpdater() {
        ScriptedResponse slow;
        slow.body = newBuild;
        // At a twentieth of the size per second the download lasts about twenty seconds, which is
        // enough time to catch it half written.
        slow.bytesPerSecond = int(newBuild.size() / 20);
        server.setResponse(UpdatePath, slow);
        auto killed = startUpdater({"en"});
        // Waits for the download file to appear and then to hold bytes, so the kill hits a partial
        // file.
        QTRY_VERIFY_WITH_TIMEOUT(Leftovers(path("install")).size() == 1, bound::kProcessMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo(path("install/" + Leftovers(path("install")).value(0))).size() > 0,
            bound::kFileMs);
        const QString left = Leftovers(path("install")).value(0);
        QVERIFY(left.startsWith("WAVELUX.tmp."));
        // Under the 0x7777 mask, only the owner's read and write bits may be set: no execute bit
        // and no group or other access.
        QCOMPARE(QFile::permissions(path("install/" + left)) & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                     QFileDevice::WriteUser);
        // QProcess::kill sends SIGKILL on Unix, so the updater cannot remove its download file.
        killed->kill();
        QVERIFY(killed->waitForFinished(bound::kProcessMs));
        QVERIFY(QFile::exists(path("install/" + left)));

        // A fast, complete answer this time; the next updater must succeed and also clear the
        // killed run's file.
        server.setBody(UpdatePath, newBuild);
        const QString output = runUpdater({"en"});
        QVERIFY2(!output.contains("message:"), qPrintable(output));
        QCOMPARE(FileBytes(playerFile()), newBuild);
        QCOMPARE(Leftovers(path("install")), QStringList());
        // No player ran before this update, yet one answers afterwards because the updater started
        // the new program.
        QVERIFY(playerAnswers());
        quitPlayerAndWait();
    }
};

QTEST_GUILESS_MAIN(TestUpdaterEndToEnd)
#include "test_updater_end_to_end.moc"
