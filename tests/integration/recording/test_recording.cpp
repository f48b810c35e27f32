// Recording a loopback ICY stream through lame with the real main window: a
// whole-stream file, one file per track at title changes, free names beside
// existing files, and files that end cleanly at pause, stop and exit.
#include "AudioTestConfig.h"
#include "IcyServer.h"
#include "PrivateUser.h"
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
#include <QFileDialog>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace wavelux;
using namespace wavelux::test;

namespace {

QJsonObject Radio(QJsonArray metadata) {
    return Stream(QStringLiteral("mp3"), QStringLiteral("audio/mpeg"),
                  {{"metaint", 8000},
                   {"icy_br", 128},
                   {"rate", 16000},
                   {"burst", 65536},
                   {"metadata", metadata}});
}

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
    if (!ffprobe.waitForFinished(20000) || ffprobe.exitCode() != 0)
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
    const QByteArray bytes = file.read(1 << 16);
    qsizetype at = 0;
    if (bytes.startsWith("ID3") && bytes.size() >= 10)
        at = 10 + ((bytes[6] & 0x7f) << 21 | (bytes[7] & 0x7f) << 14 | (bytes[8] & 0x7f) << 7 |
                   (bytes[9] & 0x7f));
    return bytes.size() > at + 1 && uchar(bytes[at]) == 0xff &&
           (uchar(bytes[at + 1]) & 0xe0) == 0xe0;
}

} // namespace

class RecordingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<IcyServer> server;
    std::unique_ptr<PlayerWindows> windows;
    TMain* main = nullptr;
    QTemporaryDir music;

    QString Folder() const { return music.path() + QLatin1Char('/'); }
    QString InFolder(const QString& name) const { return Folder() + name; }

    bool Playing() const {
        return main->Engine().Audio().ChannelIsActive(main->Engine().StreamHandle()) ==
               ActiveState::Playing;
    }
    // Plays a new stream (the one playing before goes once the new one is there).
    void PlayStation(const QString& path, const QString& station) {
        const AudioHandle before = main->Engine().StreamHandle();
        main->Engine().PlayUrl(server->url(path).toUtf8());
        main->Engine().CurrentStationName = station;
        QVERIFY(QTest::qWaitFor(
            [&] { return main->Engine().StreamHandle() != before && Playing(); }, 15000));
    }
    bool Recording() const { return main->obRec->isVisible() && !main->obRecon->isVisible(); }
    void VerifyRecording(const QString& name, double atLeastSeconds) {
        const QString path = InFolder(name + QStringLiteral(".mp3"));
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QVERIFY2(StartsWithMpegFrame(path), qPrintable(path));
        const Probe probe = ProbeFile(path);
        QVERIFY2(probe.ok, qPrintable(path));
        QCOMPARE(probe.format, QStringLiteral("mp3"));
        QCOMPARE(probe.title, name);
        QVERIFY2(probe.seconds >= atLeastSeconds, qPrintable(QString::number(probe.seconds)));
    }
    QStringList Files() const {
        return QDir(Folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    void Clear() {
        for (const QString& name : Files())
            QFile::remove(InFolder(name));
    }

private slots:
    void initTestCase() {
        QVERIFY(music.isValid());
        const QJsonObject sounds{{"mp3", Sound(QStringLiteral("mp3"), 440, 20)}};
        const QJsonObject routes{
            {"/steady", Radio({Meta("at_byte", 0, "StreamTitle='Steady';")})},
            {"/tracks", Radio({Meta("at_byte", 0, "StreamTitle='First - Song';"),
                               Meta("at_seconds", 6, "StreamTitle='Second: Song?';")})},
            {"/untitled", Radio({})},
        };
        server = std::make_unique<IcyServer>(Config(sounds, routes), IcyServerScript());
        QVERIFY(server->ok());
        windows = std::make_unique<PlayerWindows>(nullptr);
        main = &windows->main();
        main->show();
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
        main->obReconClick();
        QVERIFY(!Recording());
        QVERIFY(main->RecordMode.isEmpty());
        QVERIFY(Files().isEmpty());
    }

    void wholeStreamFile() {
        PlayStation(QStringLiteral("/steady"), QStringLiteral("Jazz Cafe"));
        const int counter = main->RecordCounter;
        main->obReconClick();
        QVERIFY(Recording());
        QCOMPARE(main->RecordMode, QStringLiteral("recob"));
        QVERIFY(main->recmig->isVisible());
        const QString name = QStringLiteral("Jazz_Cafe_%1").arg(counter + 1);
        QTest::qWait(3000);
        main->obRecClick();
        QVERIFY(!Recording());
        QVERIFY(!main->recmig->isVisible());
        QVERIFY(main->RecordMode.isEmpty());
        QVERIFY(Playing()); // playback goes on
        VerifyRecording(name, 1.5);
        QCOMPARE(Files(), QStringList{name + QStringLiteral(".mp3")});
    }

    void perTrackFilesAtTitleChangesAndNoFileReplaced() {
        Forms::Config->SliceT->setChecked(true);
        // A file of the first track's name is already there: it stays.
        QFile existing(InFolder(QStringLiteral("First-Song.mp3")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("made before");
        existing.close();
        PlayStation(QStringLiteral("/tracks"), QStringLiteral("Tracks"));
        QTRY_COMPARE_WITH_TIMEOUT(main->Titles->Text(TitleStrip::First),
                                  QStringLiteral("First - Song"), 5000);
        main->obReconClick();
        QCOMPARE(main->RecordMode, QStringLiteral("slice"));
        QVERIFY(Recording());
        QTRY_COMPARE_WITH_TIMEOUT(main->Titles->Text(TitleStrip::First),
                                  QStringLiteral("Second: Song?"), 15000);
        QTest::qWait(2500);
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
        QTest::qWait(2000);
        Forms::Config->SliceT->setChecked(true);
        QVERIFY(Recording());
        QCOMPARE(main->RecordMode, QStringLiteral("recob"));
        const QString name = QStringLiteral("Split_%1").arg(main->RecordCounter);
        VerifyRecording(name, 1.0); // complete already
        // The next stream records again, as a whole-stream file.
        PlayStation(QStringLiteral("/steady"), QStringLiteral("Split"));
        QTest::qWait(2000);
        main->obStopClick();
        QVERIFY(!Recording());
        VerifyRecording(QStringLiteral("Split_%1").arg(main->RecordCounter), 1.0);
        QCOMPARE(Files().size(), 2);
        Forms::Config->SliceT->setChecked(false);
    }

    void untitledStreamTakesTheStatusText() {
        Forms::Config->SliceT->setChecked(true);
        PlayStation(QStringLiteral("/untitled"), QStringLiteral("Quiet"));
        const QString status = main->Titles->Text(TitleStrip::First);
        QVERIFY(status.startsWith(QStringLiteral("buffering")));
        main->obReconClick();
        QTest::qWait(1500);
        main->obStopClick();
        QString expected = status;
        expected.remove(QLatin1Char(' '));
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
        if (withoutLame)
            qputenv("PATH", empty.path().toLocal8Bit());
        else
            Forms::Config->lPath->setText(Folder() + QStringLiteral("missing/"));
        main->obReconClick();
        qputenv("PATH", path);
        Forms::Config->lPath->setText(Folder());
        QVERIFY(!Recording());
        QVERIFY(main->RecordMode.isEmpty());
        QVERIFY(!main->recmig->isVisible());
        QVERIFY(Files().isEmpty()); // the claimed name was given back
        main->obStopClick();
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
        QTimer::singleShot(200, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            caption = dialog->windowTitle();
            dialog->setDirectory(chosen.path());
            if (confirm)
                static_cast<QDialog*>(dialog)->accept();
            else
                dialog->reject();
        });
        Forms::Config->bselectdirClick();
        QCOMPARE(caption, QStringLiteral("Выбор папки"));
        const QString folder = confirm ? chosen.path() + QLatin1Char('/') : Folder();
        QCOMPARE(Forms::Config->lPath->text(), folder);
        RecordingUrlOpener opener;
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
        QTest::qWait(2500);
        windows.reset();
        main = nullptr;
        VerifyRecording(name, 1.5);
    }

    void cleanupTestCase() { windows.reset(); }
};

int main(int argc, char** argv) {
    QTemporaryDir home;
    wavelux::test::UsePrivateUser(home.path());
    qputenv("WAVELUX_CONFIG", home.filePath(QStringLiteral("none.ini")).toLocal8Bit());
    QApplication app(argc, argv);
    RecordingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_recording.moc"
