// Recording a loopback ICY stream through lame with the real main window: a
// whole-stream file, one file per track at title changes, free names beside
// existing files, files that end cleanly at pause, stop and exit, a stream that
// changes its format, stations of more channels than the encoder takes,
// recordings that can no longer be written (a full disk, a file-size limit, the
// folder removed), an encoder that holds only its own descriptors, and one that
// takes nothing.
#include "AudioTestConfig.h"
#include "ErrorCapture.h"
#include "IcyServer.h"
#include "Mp3Frames.h"
#include "PrivateUser.h"
#include "ProcessResources.h"
#include "RealInput.h"
#include "WaitBounds.h"
#include "WavReader.h"
#include "audio/AudioLibrary.h"
#include "platform/UrlOpener.h"
#include "windows/Forms.h"
#include "windows/PlayerWindows.h"
#include "windows/main/FMain.h"
#include "windows/main/TitleStrip.h"
#include "windows/settings/FConfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QLoggingCategory>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

using namespace wavelux;
using namespace wavelux::test;

namespace {

// The ICY metadata interval is 8000 bytes of audio. `rate` and `burst` are passed to the IcyServer
// config as they stand.
QJsonObject Radio(QJsonArray metadata) {
    return Stream(QStringLiteral("mp3"), QStringLiteral("audio/mpeg"),
                  {{"metaint", 8000},
                   {"icy_br", 128},
                   {"rate", 16000},
                   {"burst", 65536},
                   {"metadata", metadata}});
}

// `ok` stays false when ffprobe times out or fails, and then the other fields are left at their
// defaults.
struct Probe {
    bool ok = false;
    QString format;
    QString title;
    double seconds = 0;
};

// What ffprobe reads of an MP3 file: its format, title tag and length.
Probe ProbeFile(const QString& path) {
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {"-v", "error", "-show_entries", "format=format_name,duration:format_tags=title",
                   "-of", "json", path});
    Probe probe;
    if (!ffprobe.waitForFinished(bound::kProcessMs) || ffprobe.exitCode() != 0)
        return probe;
    const QJsonObject format = QJsonDocument::fromJson(ffprobe.readAllStandardOutput())
                                   .object()
                                   .value("format")
                                   .toObject();
    probe.format = format.value("format_name").toString();
    probe.title = format.value("tags").toObject().value("title").toString();
    probe.seconds = format.value("duration").toString().toDouble();
    probe.ok = true;
    return probe;
}

// The first MPEG audio frame header after any ID3v2 tag.
bool StartsWithMpegFrame(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first 64 KiB are read, so an ID3 tag longer than that makes the check fail.
    const QByteArray bytes = file.read(1 << 16);
    qsizetype at = 0;
    if (bytes.startsWith("ID3") && bytes.size() >= 10)
        at = 10 + ((bytes[6] & 0x7f) << 21 | (bytes[7] & 0x7f) << 14 | (bytes[8] & 0x7f) << 7 |
                   (bytes[9] & 0x7f));
    // A frame starts with eleven set sync bits: a 0xff byte, then a byte with its top three bits
    // set. Both bytes must lie within what was read.
    return bytes.size() > at + 1 && uchar(bytes[at]) == 0xff &&
           (uchar(bytes[at + 1]) & 0xe0) == 0xe0;
}

// Children of this process that have ended and were never waited for.
QStringList Zombies() {
    QStringList zombies;
    for (const ChildOfOurs& child : ChildrenOfOurs())
        if (child.state == 'Z')
            zombies << QStringLiteral("%1 (%2)").arg(child.pid).arg(child.name);
    return zombies;
}

// The children of this process that run `program`.
QList<qint64> Running(const QString& program) {
    QList<qint64> pids;
    for (const ChildOfOurs& child : ChildrenOfOurs())
        if (child.name == program && child.state != 'Z')
            pids << child.pid;
    return pids;
}

// A stand-in "lame" first on PATH while it lives: a shell script of `body`.
struct StandInEncoder {
    QTemporaryDir folder;
    // PATH is captured when the object is built, before the constructor body changes it, and the
    // destructor puts it back. If the script cannot be written, PATH is never changed and the
    // restore is a no-op.
    QByteArray path = qgetenv("PATH");
    explicit StandInEncoder(const QByteArray& body) {
        QFile script(folder.filePath(QStringLiteral("lame")));
        if (!script.open(QIODevice::WriteOnly))
            return;
        script.write("#!/bin/sh\n" + body + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Prepending the folder makes it searched first, so a lookup of "lame" finds the script
        // for as long as `folder` exists.
        qputenv("PATH", QFile::encodeName(folder.path()) + ':' + path);
    }
    ~StandInEncoder() { qputenv("PATH", path); }
    // Copies would each restore PATH when destroyed, in either order.
    StandInEncoder(const StandInEncoder&) = delete;
    StandInEncoder& operator=(const StandInEncoder&) = delete;
};

// A tmpfs of `bytes` mounted on `path` while it lives (root only).
struct SmallDisk {
    QByteArray path;
    bool mounted = false;
    SmallDisk(const QString& where, int bytes)
        : path(QFile::encodeName(where)) {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        // Only root may mount. For anyone else `mounted` stays false, and the caller skips the
        // case.
        mounted = ::getuid() == 0 &&
                  ::mount("tmpfs", path.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk() {
        if (mounted)
            ::umount2(path.constData(), MNT_DETACH);
    }
};

// The whole file, decoded.
WavData Decoded(const QString& mp3, const QString& wav) {
    // Any nonzero exit code of ffmpeg, including a failure to start, gives an empty WavData.
    if (QProcess::execute("ffmpeg", {"-v", "error", "-y", "-i", mp3, wav}) != 0)
        return {};
    return ReadWav(wav);
}

// Kills `pid` unless finish() comes within `ms`: a call that would wait for the
// process for good ends, and the test can tell.
class Watchdog {
public:
    Watchdog(qint64 pid, int ms)
        : thread_([this, pid, ms] {
            std::unique_lock lock(mutex_);
            // Waiting with a predicate covers both a spurious wakeup and a finish() that came
            // before the thread began waiting: then the thread returns at once without killing.
            if (!finished_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return done_; })) {
                // `fired_` is written by the thread, and finish() reads it only after the join,
                // which makes the write visible.
                fired_ = true;
                ::kill(pid_t(pid), SIGKILL);
            }
        }) {}
    // finish() joins the thread; destroying a std::thread that is still joinable would terminate
    // the program.
    ~Watchdog() { finish(); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    // Whether it had to kill.
    bool finish() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        finished_.notify_all();
        // finish() can run twice, once explicitly and once from the destructor. The joinable check
        // makes the second call skip the join.
        if (thread_.joinable())
            thread_.join();
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;
};

} // namespace

// Drives the real main window against a local IcyServer. Before each test, init() stops playback,
// switches per-track files off and empties the music folder, so every test starts without a
// recording.
class RecordingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<IcyServer> server;
    std::unique_ptr<PlayerWindows> windows;
    TMain* main = nullptr;
    QTemporaryDir music;

    // The trailing slash matters: lPath is set to this text and compared with it, and file names
    // are appended to it directly.
    QString Folder() const { return music.path() + QLatin1Char('/'); }
    QString InFolder(const QString& name) const { return Folder() + name; }

    bool Playing() const {
        return main->Engine().Audio().ChannelIsActive(main->Engine().StreamHandle()) ==
               ActiveState::Playing;
    }
    // Plays a new stream (the one playing before goes once the new one is there).
    void PlayStation(const QString& path, const QString& station) {
        // The old handle is remembered so that the wait does not end on the stream that was
        // already playing.
        const AudioHandle before = main->Engine().StreamHandle();
        main->Engine().PlayUrl(server->url(path).toUtf8());
        // The station name feeds the whole-stream file names: "Jazz Cafe" gives
        // Jazz_Cafe_<counter>.
        main->Engine().CurrentStationName = station;
        QVERIFY(
            QTest::qWaitFor([&] { return main->Engine().StreamHandle() != before && Playing(); },
                            bound::kOpeningMs));
    }
    // Waits until the recording at `path` holds `seconds` of sound.
    static bool Holds(const QString& path, double seconds) {
        // Mp3Seconds is polled until the file reaches the length or kOpeningMs passes.
        return QTest::qWaitFor([&] { return Mp3Seconds(path) >= seconds; }, bound::kOpeningMs);
    }
    // The recording state is read from the buttons: obRec shown and obRecon hidden.
    bool Recording() const { return main->obRec->isVisible() && !main->obRecon->isVisible(); }
    void VerifyRecording(const QString& name, double atLeastSeconds) {
        const QString path = InFolder(name + QStringLiteral(".mp3"));
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QVERIFY2(StartsWithMpegFrame(path), qPrintable(path));
        const Probe probe = ProbeFile(path);
        QVERIFY2(probe.ok, qPrintable(path));
        QCOMPARE(probe.format, QStringLiteral("mp3"));
        // The title tag must equal the file's base name.
        QCOMPARE(probe.title, name);
        QVERIFY2(probe.seconds >= atLeastSeconds, qPrintable(QString::number(probe.seconds)));
    }
    QStringList Files() const {
        // Hidden files are listed too, so a stray dot-file still fails the emptiness and
        // exact-list checks.
        return QDir(Folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    void Clear() {
        for (const QString& name : Files())
            QFile::remove(InFolder(name));
    }

private slots:
    void initTestCase() {
        QVERIFY(music.isValid());
        const QJsonObject sounds{
            {"mp3", Sound(QStringLiteral("mp3"), 440, 20)},
            {"narrow", WithFormat(Sound(QStringLiteral("mp3"), 440, 2), 22050, 1)},
            {"wide", WithFormat(Sound(QStringLiteral("mp3"), 440, 2), 48000, 2)},
            {"vorbis-7.1", Centred(Sound(QStringLiteral("ogg"), 440, 12, 0.25), 192000, "7.1", 8)},
            {"aac-7.1", Centred(Sound(QStringLiteral("aac"), 440, 12, 0.25), 96000, "7.1", 8)},
            {"aac-5.1", Centred(Sound(QStringLiteral("aac"), 440, 12, 0.25), 48000, "5.1", 6)},
            {"eight",
             WithFormat(Sound(QStringLiteral("aac"), 440, 10), 96000, 8, QStringLiteral("512k"))}};
        QJsonArray everyThreeSeconds;
        // 40 titles three seconds apart keep /titled changing its title for two minutes.
        for (int track = 0; track < 40; ++track)
            everyThreeSeconds.append(Meta("at_seconds", track * 3,
                                          QStringLiteral("StreamTitle='Track %1';").arg(track)));
        const QJsonObject routes{
            {"/steady", Radio({Meta("at_byte", 0, "StreamTitle='Steady';")})},
            {"/titled", Radio(everyThreeSeconds)},
            {"/changing",
             Stream(QStringList{"narrow", "wide"}, QStringLiteral("audio/mpeg"),
                    {{"metaint", 8000},
                     {"icy_br", 64},
                     {"rate", 8000},
                     {"burst", 32768},
                     {"metadata", QJsonArray{Meta("at_byte", 0, "StreamTitle='Changing';")}}})},
            {"/tracks", Radio({Meta("at_byte", 0, "StreamTitle='First - Song';"),
                               Meta("at_seconds", 6, "StreamTitle='Second: Song?';")})},
            {"/untitled", Radio({})},
            {"/vorbis-7.1", Stream("vorbis-7.1", "application/ogg", {{"loop", false}})},
            {"/aac-7.1", Stream("aac-7.1", "audio/aac", {{"loop", false}})},
            {"/aac-5.1", Stream("aac-5.1", "audio/aac", {{"loop", false}})},
            {"/eight",
             Stream(QStringLiteral("eight"), QStringLiteral("audio/aac"), {{"icy_br", 512}})},
        };
        server = std::make_unique<IcyServer>(Config(sounds, routes), IcyServerScript());
        QVERIFY(server->ok());
        windows = std::make_unique<PlayerWindows>(nullptr);
        main = &windows->main();
        main->show();
        // Tests that point lPath elsewhere set it back to Folder() before they end.
        Forms::Config->lPath->setText(Folder());
        Forms::Config->SliceT->setChecked(false);
    }

    void init() {
        main->obStopClick();
        Forms::Config->SliceT->setChecked(false);
        Clear();
    }

    void recordButtonWithoutPlayingRecordsNothing() {
        main->obStopClick();
        // With nothing playing, the record click must start no recording and claim no file name.
        main->obReconClick();
        QVERIFY(!Recording());
        QVERIFY(main->RecordMode.isEmpty());
        QVERIFY(Files().isEmpty());
    }

    void wholeStreamFile() {
        PlayStation(QStringLiteral("/steady"), QStringLiteral("Jazz Cafe"));
        // The counter is read before the click and the file takes counter + 1, because the click
        // advances RecordCounter before the name is built.
        const int counter = main->RecordCounter;
        main->obReconClick();
        QVERIFY(Recording());
        QCOMPARE(main->RecordMode, QStringLiteral("recob"));
        QVERIFY(main->recmig->isVisible());
        // The space in the station name becomes an underscore: "Jazz Cafe" with counter 4 gives
        // Jazz_Cafe_5.mp3.
        const QString name = QStringLiteral("Jazz_Cafe_%1").arg(counter + 1);
        QVERIFY(Holds(InFolder(name + QStringLiteral(".mp3")), 2.0));
        main->obRecClick();
        QVERIFY(!Recording());
        QVERIFY(!main->recmig->isVisible());
        QVERIFY(main->RecordMode.isEmpty());
        QVERIFY(Playing()); // playback goes on
        VerifyRecording(name, 1.5);
        QCOMPARE(Files(), QStringList{name + QStringLiteral(".mp3")});
    }

    void perTrackFilesAtTitleChangesAndNoFileReplaced() {
        // Names come from titles: "First - Song" gives First-Song, which is taken, so the
        // recording becomes First-Song_2; "Second: Song?" gives SecondSong, with the spaces, colon
        // and question mark dropped.
        Forms::Config->SliceT->setChecked(true);
        // A file of the first track's name is already there: it stays.
        QFile existing(InFolder(QStringLiteral("First-Song.mp3")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("made before");
        existing.close();
        PlayStation(QStringLiteral("/tracks"), QStringLiteral("Tracks"));
        QTRY_COMPARE_WITH_TIMEOUT(main->Titles->Text(TitleStrip::First),
                                  QStringLiteral("First - Song"), bound::kOpeningMs);
        main->obReconClick();
        QCOMPARE(main->RecordMode, QStringLiteral("slice"));
        QVERIFY(Recording());
        QTRY_COMPARE_WITH_TIMEOUT(main->Titles->Text(TitleStrip::First),
                                  QStringLiteral("Second: Song?"), bound::kOpeningMs);
        QVERIFY(Holds(InFolder(QStringLiteral("SecondSong.mp3")), 2.0));
        // Pausing ends the recording first.
        main->pausechan();
        QVERIFY(!Recording());
        QVERIFY(main->RecordMode.isEmpty());
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("made before"));
        existing.close();
        VerifyRecording(QStringLiteral("First-Song_2"), 0.5);
        VerifyRecording(QStringLiteral("SecondSong"), 1.5);
        QCOMPARE(Files(), (QStringList{"First-Song.mp3", "First-Song_2.mp3", "SecondSong.mp3"}));
        Forms::Config->SliceT->setChecked(false);
    }

    void splitBoxEndsTheFileAndKeepsTheMode() {
        PlayStation(QStringLiteral("/steady"), QStringLiteral("Split"));
        main->obReconClick();
        // Read after the click, RecordCounter already holds this file's number.
        const QString name = QStringLiteral("Split_%1").arg(main->RecordCounter);
        QVERIFY(Holds(InFolder(name + QStringLiteral(".mp3")), 1.5));
        // Turning per-track files on while a whole-stream recording runs keeps the mode, and
        // VerifyRecording passes right after, so the first file is already complete.
        Forms::Config->SliceT->setChecked(true);
        QVERIFY(Recording());
        QCOMPARE(main->RecordMode, QStringLiteral("recob"));
        VerifyRecording(name, 1.0); // complete already
        // The next stream records again, as a whole-stream file.
        PlayStation(QStringLiteral("/steady"), QStringLiteral("Split"));
        const QString next = QStringLiteral("Split_%1").arg(main->RecordCounter);
        QVERIFY(Holds(InFolder(next + QStringLiteral(".mp3")), 1.5));
        main->obStopClick();
        QVERIFY(!Recording());
        VerifyRecording(next, 1.0);
        QCOMPARE(Files().size(), 2);
        Forms::Config->SliceT->setChecked(false);
    }

    void untitledStreamTakesTheStatusText() {
        Forms::Config->SliceT->setChecked(true);
        PlayStation(QStringLiteral("/untitled"), QStringLiteral("Quiet"));
        const QString status = main->Titles->Text(TitleStrip::First);
        QVERIFY(status.startsWith(QStringLiteral("buffering")));
        QString expected = status;
        // An untitled stream names its file after the status text with spaces removed; a status
        // such as "buffering 50%" would give buffering50%.mp3.
        expected.remove(QLatin1Char(' '));
        main->obReconClick();
        QVERIFY(Holds(InFolder(expected + QStringLiteral(".mp3")), 1.0));
        main->obStopClick();
        VerifyRecording(expected, 0.5);
        Forms::Config->SliceT->setChecked(false);
    }

    void encoderThatCannotStartShowsNoRecording_data() {
        QTest::addColumn<bool>("withoutLame");
        QTest::newRow("no lame") << true;
        QTest::newRow("no folder") << false;
    }
    void encoderThatCannotStartShowsNoRecording() {
        QFETCH(bool, withoutLame);
        PlayStation(QStringLiteral("/steady"), QStringLiteral("Nothing"));
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir empty;
        // An empty folder as the whole PATH means lame cannot be found.
        if (withoutLame)
            qputenv("PATH", empty.path().toLocal8Bit());
        else
            Forms::Config->lPath->setText(Folder() + QStringLiteral("missing/"));
        main->obReconClick();
        // PATH and the folder are put back right after the click and before any check, so a
        // failing QVERIFY cannot leave them changed for later tests.
        qputenv("PATH", path);
        Forms::Config->lPath->setText(Folder());
        QVERIFY(!Recording());
        QVERIFY(main->RecordMode.isEmpty());
        QVERIFY(!main->recmig->isVisible());
        QVERIFY(Files().isEmpty()); // the claimed name was given back
        main->obStopClick();
    }

    void formatChangesKeepTheFileInTime() {
        // 2 s at 22.05 kHz mono, then 2 s at 48 kHz stereo, round and round.
        PlayStation(QStringLiteral("/changing"), QStringLiteral("Changing"));
        main->obReconClick();
        QVERIFY(Recording());
        QElapsedTimer recorded;
        recorded.start();
        const QString name = QStringLiteral("Changing_%1").arg(main->RecordCounter);
        // Nine seconds take the recording across at least two format changes of the two-second
        // parts.
        QVERIFY(Holds(InFolder(name + QStringLiteral(".mp3")), 9.0));
        main->obRecClick();
        const double seconds = recorded.elapsed() / 1000.0;
        const double inFile = Decoded(InFolder(name + QStringLiteral(".mp3")),
                                      InFolder(QStringLiteral("decoded.wav")))
                                  .seconds();
        // The wall-clock time must match the decoded length within 2%: 9.5 s recorded allows 9.31
        // s to 9.69 s in the file.
        QVERIFY2(
            std::abs(inFile - seconds) < seconds * 0.02,
            qPrintable(QStringLiteral("%1 s recorded, %2 s in the file").arg(seconds).arg(inFile)));
        main->obStopClick();
    }

    void surroundStationRecordsInStereo_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("Ogg Vorbis 192 kHz 7.1") << QStringLiteral("/vorbis-7.1");
        QTest::newRow("AAC 96 kHz 7.1") << QStringLiteral("/aac-7.1");
        QTest::newRow("AAC 48 kHz 5.1") << QStringLiteral("/aac-5.1");
    }
    void surroundStationRecordsInStereo() {
        QFETCH(QString, path);
        PlayStation(path, QStringLiteral("Surround"));
        // Clicking the button, not calling the slot, tests the same path a user takes.
        Click(main->obRecon);
        QVERIFY(Recording());
        QElapsedTimer recorded;
        recorded.start();
        const QString file = InFolder(QStringLiteral("Surround_%1.mp3").arg(main->RecordCounter));
        // Recording goes on until the file holds 4 s, or it ends.
        QVERIFY(QTest::qWaitFor([&] { return !Recording() || Mp3Seconds(file) >= 4.0; },
                                bound::kOpeningMs));
        QVERIFY2(Recording(), qPrintable(Files().join(' ')));
        const double seconds = recorded.elapsed() / 1000.0;
        Click(main->obRec);
        QVERIFY(!Recording());
        const WavData sound = Decoded(file, InFolder(QStringLiteral("decoded.wav")));
        // The encoder takes at most two channels: the file is stereo, and as long as the recording.
        QCOMPARE(sound.channels, 2);
        QVERIFY2(std::abs(sound.seconds() - seconds) < seconds * 0.02,
                 qPrintable(QStringLiteral("%1 s recorded, %2 s in the file")
                                .arg(seconds)
                                .arg(sound.seconds())));
        // The centre speaker is heard from both sides alike.
        const double left = sound.rmsDb(0.5, 3.5, 0);
        const double right = sound.rmsDb(0.5, 3.5, 1);
        // The source sound is centred, so each side must be louder than -40 dB, and the two sides
        // may differ by less than 0.5 dB.
        QVERIFY2(left > -40 && std::abs(left - right) < 0.5,
                 qPrintable(QStringLiteral("left %1 dB, right %2 dB").arg(left).arg(right)));
        main->obStopClick();
    }

    void unwritableRecordingEnds_data() {
        QTest::addColumn<bool>("perTrack");
        QTest::addColumn<QString>("cause");
        // Six rows: each cause in both the whole-stream and the per-track mode.
        for (const bool perTrack : {false, true})
            for (const char* cause : {"full disk", "file-size limit", "folder removed"})
                QTest::addRow("%s, %s", perTrack ? "per track" : "whole stream", cause)
                    << perTrack << QString::fromLatin1(cause);
    }
    void unwritableRecordingEnds() {
        QFETCH(bool, perTrack);
        QFETCH(QString, cause);
        QTemporaryDir place;
        const QString folder = place.filePath(QStringLiteral("records")) + QLatin1Char('/');
        QVERIFY(QDir().mkpath(folder));
        std::optional<SmallDisk> disk;
        if (cause == "full disk") {
            // A 96 KiB tmpfs fills after a few seconds of 128 kbit/s sound.
            disk.emplace(folder, 96 * 1024);
            if (!disk->mounted)
                QSKIP("a small tmpfs needs root; the file-size limit stands in for it");
        }
        // A file-size limit on the encoder: lame itself, started under `ulimit -f`.
        std::optional<StandInEncoder> limited;
        if (cause == "file-size limit") {
            const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
            QVERIFY(!lame.isEmpty());
            // `exec` keeps the process id, so the player's child is lame itself, running under the
            // limit, and "$@" passes its arguments unchanged.
            limited.emplace("ulimit -f 64\nexec '" + QFile::encodeName(lame) + "' \"$@\"");
        }
        Forms::Config->lPath->setText(folder);
        Forms::Config->SliceT->setChecked(perTrack);
        PlayStation(QStringLiteral("/titled"), QStringLiteral("Full"));
        // The capture starts before recording, so the error logged when writing fails is caught.
        ErrorCapture errors;
        main->obReconClick();
        QVERIFY(Recording());
        if (cause == "folder removed") {
            // The folder is removed only once a file holds a second of sound, so the recording has
            // really been writing.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    const QStringList files = QDir(folder).entryList(QDir::Files);
                    return !files.isEmpty() && Mp3Seconds(folder + files.first()) >= 1.0;
                },
                bound::kOpeningMs));
            QVERIFY(QDir(folder).removeRecursively());
        }
        const bool ended = QTest::qWaitFor([&] { return !Recording(); }, bound::kOpeningMs);
        // PATH, the folder and the mode are restored before `ended` is checked, so a failure here
        // cannot carry them into later tests.
        limited.reset();
        Forms::Config->lPath->setText(Folder());
        Forms::Config->SliceT->setChecked(false);
        QVERIFY(ended);
        // As if stop-recording were pressed, and said so.
        QVERIFY(main->RecordMode.isEmpty());
        QVERIFY(!main->recmig->isVisible());
        // The logged errors must contain the recording's error text, and all of them are printed
        // on failure.
        QVERIFY2(ErrorCapture::Has(QStringLiteral("запись")),
                 qPrintable(errors.messages.join('\n')));
        // No zombie may remain: the ended encoder was reaped.
        QCOMPARE(Zombies(), QStringList());
        QVERIFY(Playing());
        if (cause != "folder removed") {
            // What was written stays, and no further file is started.
            const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
            QVERIFY(!files.isEmpty());
            QVERIFY2(StartsWithMpegFrame(folder + files.first()), qPrintable(files.first()));
            // The next title change starts no file.
            const QString title = main->Titles->Text(TitleStrip::First);
            // After the next "Track N" title arrives, the file list must be unchanged, since no
            // new file may start after the failure.
            QTRY_VERIFY_WITH_TIMEOUT(main->Titles->Text(TitleStrip::First) != title &&
                                         main->Titles->Text(TitleStrip::First).startsWith("Track "),
                                     bound::kOpeningMs);
            QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), files);
        }
        main->obStopClick();
        QCOMPARE(Zombies(), QStringList());
    }

    // The encoder holds its input, /dev/null as its output and errors, and the
    // file it opens itself: nothing of the player's (the stream's connection,
    // its sockets and pipes).
    void encoderHoldsOnlyItsOwnDescriptors() {
        PlayStation(QStringLiteral("/steady"), QStringLiteral("Own"));
        main->obReconClick();
        const QString path = InFolder(QStringLiteral("Own_%1.mp3").arg(main->RecordCounter));
        QVERIFY(Holds(path, 1.0));
        const QList<qint64> encoders = Running(QStringLiteral("lame"));
        QCOMPARE(encoders.size(), 1);
        QStringList held = DescriptorTargets(encoders.first());
        // Socket targets carry inode numbers, so they are reduced to "socket" to compare them.
        held.replaceInStrings(QRegularExpression(QStringLiteral("socket:\\[\\d+\\]$")),
                              QStringLiteral("socket"));
        // Descriptor 0 must be a socket, 1 and 2 /dev/null, and 3 the output file, compared by its
        // canonical path because descriptor links resolve to real paths.
        const QStringList own{"0 socket", "1 /dev/null", "2 /dev/null",
                              "3 " + QFileInfo(path).canonicalFilePath()};
        QVERIFY2(held == own, qPrintable(held.join(QStringLiteral(", "))));
        main->obRecClick();
        VerifyRecording(QFileInfo(path).completeBaseName(), 0.5);
    }

    // An encoder that takes nothing: its queue fills with 8 MiB of the 16-bit
    // sound it is sent (5.5 s of 96 kHz 8-channel sound), the first chunk that
    // finds no room is logged, once; stopping waits no longer than the
    // encoder's grace.
    void fullEncoderQueueIsLoggedOnce() {
        PlayStation(QStringLiteral("/eight"), QStringLiteral("Eight"));
        // The script is in place after the station starts, so only the recording's encoder runs
        // `sleep 600`; because of exec, it shows up as a child named "sleep".
        StandInEncoder stalled("exec sleep 600");
        ErrorCapture errors;
        const auto reports = [] {
            // Only messages that begin with the recording prefix count as reports of the full
            // queue.
            return ErrorCapture::messages.filter(QRegularExpression(QStringLiteral("^запись :")))
                .size();
        };
        QElapsedTimer recording;
        recording.start();
        main->obReconClick();
        QVERIFY(Recording());
        QVERIFY2(QTest::qWaitFor([&] { return reports() > 0; }, bound::kOpeningMs),
                 qPrintable(ErrorCapture::messages.join('\n')));
        // 96000 samples × 8 channels × 2 bytes is 1,536,000 bytes a second, so 8 MiB (8,388,608
        // bytes) lasts about 5.46 s; 4500 ms leaves margin for timing.
        QVERIFY2(recording.elapsed() >= 4500,
                 qPrintable(QStringLiteral("full after %1 ms").arg(recording.elapsed())));
        // Every later chunk is dropped too, and nothing more is said: a fixed wait.
        QTest::qWait(1000);
        QCOMPARE(reports(), 1);
        QVERIFY(Recording());
        const QList<qint64> encoders = Running(QStringLiteral("sleep"));
        QCOMPARE(encoders.size(), 1);
        // If stopping blocks longer than kProcessMs, the watchdog kills sleep and finish() returns
        // true.
        Watchdog watchdog(encoders.first(), bound::kProcessMs);
        main->obRecClick();
        QVERIFY2(!watchdog.finish(), "stopping waited for an encoder that takes nothing");
        // The stalled encoder must be gone and reaped after the stop.
        QCOMPARE(Running(QStringLiteral("sleep")), QList<qint64>());
        QCOMPARE(Zombies(), QStringList());
        QCOMPARE(reports(), 1);
    }

    void folderChooserAndOpeningTheFolder_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void folderChooserAndOpeningTheFolder() {
        QFETCH(bool, confirm);
        QTemporaryDir chosen;
        QString caption;
        // The chooser is answered as soon as it shows.
        QTimer answer;
        // The chooser runs modally inside bselectdirClick, so a 20 ms timer, which fires inside
        // the dialog's event loop, answers it; the timer stops at the first dialog it finds.
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            answer.stop();
            caption = dialog->windowTitle();
            dialog->setDirectory(chosen.path());
            if (confirm)
                static_cast<QDialog*>(dialog)->accept();
            else
                dialog->reject();
        });
        answer.start(20);
        Forms::Config->bselectdirClick();
        QCOMPARE(caption, QStringLiteral("Выбор папки"));
        // Cancelling keeps the previous folder; confirming gives the chosen path with a trailing
        // slash.
        const QString folder = confirm ? chosen.path() + QLatin1Char('/') : Folder();
        QCOMPARE(Forms::Config->lPath->text(), folder);
        RecordingUrlOpener opener;
        // While useOpener lives, opening the folder is expected to reach `opener`, which records
        // the URL instead of opening it.
        ScopedInstance<UrlOpener> useOpener(opener);
        main->obDir->click();
        QCOMPARE(opener.opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
        Forms::Config->lPath->setText(Folder());
    }

    void recordingEndsCleanlyAtExit() {
        PlayStation(QStringLiteral("/steady"), QStringLiteral("Last"));
        main->obReconClick();
        QVERIFY(Recording());
        const QString name = QStringLiteral("Last_%1").arg(main->RecordCounter);
        QVERIFY(Holds(InFolder(name + QStringLiteral(".mp3")), 2.0));
        // Destroying the windows must end the recording in a complete file; `main` then points at
        // a destroyed window and is cleared.
        windows.reset();
        main = nullptr;
        VerifyRecording(name, 1.5);
    }

    // If recordingEndsCleanlyAtExit has already reset `windows`, this reset does nothing.
    void cleanupTestCase() { windows.reset(); }
};

int main(int argc, char** argv) {
    QTemporaryDir home;
    // The private home and WAVELUX_CONFIG are set before QApplication and the test object exist,
    // so the window built in initTestCase sees them; none.ini is never created here.
    wavelux::test::UsePrivateUser(home.path());
    qputenv("WAVELUX_CONFIG", home.filePath(QStringLiteral("none.ini")).toLocal8Bit());
    QApplication app(argc, argv);
    // Enables the debug level of the wavelux.errors logging category.
    QLoggingCategory::setFilterRules(QStringLiteral("wavelux.errors.debug=true"));
    RecordingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_recording.moc"
