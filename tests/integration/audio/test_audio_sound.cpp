// What the audio layer outputs, written by a real WAV sink and measured: volume,
// the equaliser, pause and resume, and the MP3 that the encoder writes, also
// when the stream changes its format: 5.1 and 7.1 mixed down by speaker,
// nothing lost at the changes, and encoders started as their stream goes.
#include "AudioTestConfig.h"
#include "IcyServer.h"
#include "ProcessResources.h"
#include "WaitBounds.h"
#include "WavReader.h"
#include "audio/AudioLibrary.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <optional>
#include <thread>

using namespace wavelux;
using namespace wavelux::test;

namespace {

// One library per output file: the sink is chosen at Init.
struct Output {
    QString path;
    std::unique_ptr<AudioLibrary> audio;
    AudioHandle stream = 0;

    // A WAV file holds one format: `fixed` (a rate and channel count) is the
    // file's format for a stream that changes its own. A paced output plays in
    // time and writes each part as it plays it, so that its file tells what
    // has played so far.
    Output(const QTemporaryDir& dir, const QString& name, const QString& url, bool paced,
           const QString& fixed = {}) {
        path = dir.filePath(name + ".wav");
        const QString sink =
            QStringLiteral("audioconvert ! %1audio/x-raw,format=S16LE%2 ! wavenc ! "
                           "filesink location=%3%4")
                .arg(fixed.isEmpty() ? "" : "audioresample ! ", fixed.isEmpty() ? "" : "," + fixed,
                     path, paced ? " sync=true buffer-mode=unbuffered" : "");
        qputenv("WAVELUX_AUDIO_SINK", sink.toUtf8());
        audio = std::make_unique<AudioLibrary>();
        if (!audio->Init(-1, 44100, 0))
            return;
        stream =
            audio->StreamCreateURL(url.toStdString(), 0, kStreamBlock | kStreamStatus, nullptr);
    }
    // Plays to the end of the (finite) stream, then frees it so the file is complete.
    bool playToEnd(float volume, const std::vector<PeakEqParams>& bands = {}) {
        if (!stream)
            return false;
        audio->ChannelSetAttribute(stream, ChannelAttribute::Volume, volume);
        if (!bands.empty()) {
            const AudioHandle fx = audio->ChannelSetFX(stream, FxType::PeakEq, 0);
            for (const auto& b : bands)
                if (!audio->FXSetParameters(fx, b))
                    return false;
        }
        audio->ChannelPlay(stream);
        const bool ended =
            QTest::qWaitFor([&] { return audio->ChannelIsActive(stream) == ActiveState::Stopped; },
                            bound::kOpeningMs);
        return audio->StreamFree(stream) && ended;
    }
    // The seconds of sound the output has written so far.
    double played() const { return ReadWav(path).seconds(); }
    // Waits until the output has written `seconds` of sound.
    bool playedAtLeast(double seconds) const {
        return QTest::qWaitFor([&] { return played() >= seconds; }, bound::kOpeningMs);
    }
};

PeakEqParams Band(int band, float centre, float gain) {
    PeakEqParams p;
    p.band = band;
    p.centre = centre;
    p.bandwidth = 0.45f;
    p.gain = gain;
    return p;
}

bool HaveFfprobe() {
    return !QStandardPaths::findExecutable("ffprobe").isEmpty();
}

// The frequency of the tone on channel 0 between two times, from its sign changes.
double ToneHz(const WavData& w, double from, double to) {
    const auto at = [&](double t) {
        return std::size_t(t * w.rate) * std::size_t(w.channels);
    };
    int changes = 0;
    for (std::size_t i = at(from) + std::size_t(w.channels); i < at(to) && i < w.samples.size();
         i += std::size_t(w.channels))
        changes += (w.samples[i] >= 0) != (w.samples[i - std::size_t(w.channels)] >= 0);
    return changes / 2.0 / (to - from);
}

// Records a finite stream from its start to its end through lame; the MP3, decoded.
WavData RecordedToEnd(const QString& url, const QString& mp3) {
    // A plain sink: the output of a stream that changes its format is not looked at.
    qputenv("WAVELUX_AUDIO_SINK", "fakesink");
    AudioLibrary audio;
    if (!audio.Init(-1, 44100, 0))
        return {};
    const AudioHandle stream = audio.StreamCreateURL(url.toStdString(), 0, kStreamBlock, nullptr);
    if (!stream ||
        !audio.EncodeStart(stream, {"lame", "--alt-preset", "standard", "-", mp3.toStdString()},
                           kEncodeAutofree))
        return {};
    audio.ChannelPlay(stream);
    if (!QTest::qWaitFor([&] { return audio.ChannelIsActive(stream) == ActiveState::Stopped; },
                         bound::kOpeningMs))
        return {};
    audio.EncodeStop(stream);
    const QString wav = mp3 + ".wav";
    if (QProcess::execute("ffmpeg", {"-v", "error", "-y", "-i", mp3, wav}) != 0)
        return {};
    return ReadWav(wav);
}

// Seconds that a finite stream played, in one format whatever its own, and
// that its recording from the opening to the end does not hold.
std::optional<double> PlayedButNotRecorded(const QTemporaryDir& dir, const QString& url) {
    Output out(dir, "played", url, false, QStringLiteral("rate=44100,channels=2"));
    const QString mp3 = dir.filePath("recorded.mp3");
    const QString wav = dir.filePath("recorded.wav");
    if (!out.stream ||
        !out.audio->EncodeStart(out.stream,
                                {"lame", "--alt-preset", "standard", "-", mp3.toStdString()},
                                kEncodeAutofree) ||
        !out.playToEnd(1.0f) || // the encoder ends with its stream
        QProcess::execute("ffmpeg", {"-v", "error", "-y", "-i", mp3, wav}) != 0)
        return std::nullopt;
    return out.played() - ReadWav(wav).seconds();
}

} // namespace

class TestAudioSound : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void volumeHalvesTheLevel();
    void equaliserBandAtItsCentre();
    void pauseKeepsThePlace();
    void encoderWritesMp3();
    void encoderStopsWithItsStream();
    void equaliserFollowsAFormatChange_data();
    void equaliserFollowsAFormatChange();
    void encoderKeepsTheFirstFormat_data();
    void encoderKeepsTheFirstFormat();
    void encoderDownMixesByPosition_data();
    void encoderDownMixesByPosition();
    void encoderLosesNoSampleAtFormatChanges_data();
    void encoderLosesNoSampleAtFormatChanges();
    void encoderStartedAsItsStreamGoes_data();
    void encoderStartedAsItsStreamGoes();

private:
    QTemporaryDir dir_;
    std::unique_ptr<IcyServer> server_;
};

void TestAudioSound::initTestCase() {
    const QJsonObject sounds{
        {"tone", Sound("mp3", 1000, 2, 0.25)},
        {"long", Sound("mp3", 1000, 30, 0.25)},
        {"narrow", WithFormat(Sound("mp3", 1000, 3, 0.25), 22050, 1)},
        {"wide", WithFormat(Sound("mp3", 1000, 3, 0.25), 48000, 2)},
        {"short-8k", WithFormat(Sound("mp3", 1000, 0.5, 0.25), 8000, 1)},
        {"short-48k", WithFormat(Sound("mp3", 1000, 0.5, 0.25), 48000, 2)},
        {"aac-stereo", WithFormat(Sound("aac", 1000, 3, 0.25), 48000, 2, "192k")},
        {"aac-5.1", Centred(Sound("aac", 1000, 3, 0.25), 48000, "5.1", 6)},
        {"aac-7.1", Centred(Sound("aac", 1000, 3, 0.25), 96000, "7.1", 8)},
        {"vorbis-7.1", Centred(Sound("ogg", 1000, 3, 0.25), 192000, "7.1", 8)}};
    // Half-second parts: 8 kHz mono and 48 kHz stereo by turns, and each alone.
    QStringList from8k, from48k, only8k, only48k;
    for (int i = 0; i < 12; ++i) {
        from8k.append({"short-8k", "short-48k"});
        from48k.append({"short-48k", "short-8k"});
        only8k << "short-8k";
        only48k << "short-48k";
    }
    const QJsonObject routes{
        {"/tone", Stream("tone", "audio/mpeg", {{"loop", false}, {"icy_br", 128}})},
        {"/paced",
         Stream("long", "audio/mpeg", {{"icy_br", 128}, {"rate", 16000}, {"burst", 32000}})},
        {"/titled", Stream("tone", "audio/mpeg",
                           {{"loop", false},
                            {"metaint", 4000},
                            {"metadata", QJsonArray{Meta("at_byte", 0, "StreamTitle='A - B';")}}})},
        {"/narrow-wide", Stream(QStringList{"narrow", "wide"}, "audio/mpeg", {{"loop", false}})},
        {"/wide-narrow", Stream(QStringList{"wide", "narrow"}, "audio/mpeg", {{"loop", false}})},
        {"/from-8k", Stream(from8k, "audio/mpeg", {{"loop", false}})},
        {"/from-48k", Stream(from48k, "audio/mpeg", {{"loop", false}})},
        {"/only-8k", Stream(only8k, "audio/mpeg", {{"loop", false}})},
        {"/only-48k", Stream(only48k, "audio/mpeg", {{"loop", false}})},
        {"/aac-5.1", Stream("aac-5.1", "audio/aac", {{"loop", false}})},
        {"/aac-7.1", Stream("aac-7.1", "audio/aac", {{"loop", false}})},
        {"/aac-stereo-5.1",
         Stream(QStringList{"aac-stereo", "aac-5.1"}, "audio/aac", {{"loop", false}})},
        {"/vorbis-7.1", Stream("vorbis-7.1", "application/ogg", {{"loop", false}})},
    };
    server_ = std::make_unique<IcyServer>(Config(sounds, routes), IcyServerScript());
    QVERIFY(server_->ok());
}

void TestAudioSound::volumeHalvesTheLevel() {
    Output full(dir_, "full", server_->url("/tone"), false);
    Output half(dir_, "half", server_->url("/tone"), false);
    QVERIFY(full.playToEnd(1.0f));
    QVERIFY(half.playToEnd(0.5f));
    const WavData a = ReadWav(full.path);
    const WavData b = ReadWav(half.path);
    QVERIFY(a.seconds() > 1.8 && b.seconds() > 1.8);
    // Amplitude 0.25: RMS -15 dB.
    QVERIFY2(std::abs(a.rmsDb(0.5, 1.5) + 15.05) < 0.5,
             qPrintable(QString::number(a.rmsDb(0.5, 1.5))));
    const double drop = a.rmsDb(0.5, 1.5) - b.rmsDb(0.5, 1.5);
    QVERIFY2(std::abs(drop - 6.02) < 0.2, qPrintable(QString::number(drop)));
}

void TestAudioSound::equaliserBandAtItsCentre() {
    Output flat(dir_, "flat", server_->url("/tone"), false);
    Output boosted(dir_, "boost", server_->url("/tone"), false);
    Output elsewhere(dir_, "elsewhere", server_->url("/tone"), false);
    QVERIFY(flat.playToEnd(0.1f)); // the boost must not clip
    QVERIFY(boosted.playToEnd(0.1f, {Band(0, 500, 0), Band(1, 1000, 15), Band(2, 2000, 0)}));
    QVERIFY(elsewhere.playToEnd(0.1f, {Band(0, 4000, 15)}));
    const double f = ReadWav(flat.path).rmsDb(0.5, 1.5);
    const double boost = ReadWav(boosted.path).rmsDb(0.5, 1.5) - f;
    const double other = ReadWav(elsewhere.path).rmsDb(0.5, 1.5) - f;
    QVERIFY2(std::abs(boost - 15) < 0.5, qPrintable(QString::number(boost)));
    QVERIFY2(std::abs(other) < 0.5, qPrintable(QString::number(other)));
}

void TestAudioSound::pauseKeepsThePlace() {
    Output out(dir_, "paused", server_->url("/paced"), true);
    QVERIFY(out.stream);
    QVERIFY(out.audio->ChannelPlay(out.stream));
    QVERIFY(out.playedAtLeast(1.0));
    QVERIFY(out.audio->ChannelPause(out.stream));
    QCOMPARE(out.audio->ChannelIsActive(out.stream), ActiveState::Paused);
    // Paused for 1.5 s, nothing may play: a fixed wait.
    const double atPause = out.played();
    QTest::qWait(1500);
    const double afterPause = out.played();
    QVERIFY2(afterPause - atPause < 0.1,
             qPrintable(QStringLiteral("%1 s -> %2 s while paused").arg(atPause).arg(afterPause)));
    QVERIFY(out.audio->ChannelPlay(out.stream));
    QCOMPARE(out.audio->ChannelIsActive(out.stream), ActiveState::Playing);
    QVERIFY(out.playedAtLeast(2.0));
    QVERIFY(out.audio->StreamFree(out.stream));
    const WavData w = ReadWav(out.path);
    // Resumed at its place: what was held while paused comes in time, not at once.
    QVERIFY2(w.seconds() < 2.4, qPrintable(QString::number(w.seconds())));
    QVERIFY2(w.rmsDb(0.2, w.seconds() - 0.2) > -16,
             qPrintable(QString::number(w.rmsDb(0.2, w.seconds() - 0.2))));
}

void TestAudioSound::encoderWritesMp3() {
    if (!HaveFfprobe())
        QSKIP("ffprobe is not installed");
    Output out(dir_, "encoded-sink", server_->url("/titled"), false);
    QVERIFY(out.stream);
    const QString mp3 = dir_.filePath("A-B.mp3");
    const AudioHandle enc = out.audio->EncodeStart(
        out.stream, {"lame", "--tt", "A-B", "--alt-preset", "standard", "-", mp3.toStdString()},
        kEncodeAutofree);
    QVERIFY(enc);
    QVERIFY(out.audio->ChannelSetAttribute(out.stream, ChannelAttribute::Volume, 0.1f));
    out.audio->ChannelPlay(out.stream);
    QTRY_COMPARE_WITH_TIMEOUT(int(out.audio->ChannelIsActive(out.stream)),
                              int(ActiveState::Stopped), bound::kOpeningMs);
    QVERIFY(out.audio->EncodeStop(out.stream));
    QVERIFY(!out.audio->EncodeStop(enc)); // already ended
    QProcess probe;
    probe.start("ffprobe",
                {"-v", "error", "-show_entries", "format=duration,format_name:format_tags=title",
                 "-of", "default=nw=1", mp3});
    QVERIFY(probe.waitForFinished(bound::kProcessMs));
    const QString info = QString::fromUtf8(probe.readAllStandardOutput());
    QVERIFY2(info.contains("format_name=mp3"), qPrintable(info));
    QVERIFY2(info.contains("TAG:title=A-B"), qPrintable(info));
    const double seconds = info.section("duration=", 1).section('\n', 0, 0).toDouble();
    QVERIFY2(seconds > 1.8 && seconds < 2.3, qPrintable(info));
    // The sound is what played before the volume, not the quieter output.
    const QString wav = dir_.filePath("from-mp3.wav");
    QCOMPARE(QProcess::execute("ffmpeg", {"-v", "error", "-y", "-i", mp3, wav}), 0);
    QVERIFY2(std::abs(ReadWav(wav).rmsDb(0.5, 1.5) + 15.05) < 0.7,
             qPrintable(QString::number(ReadWav(wav).rmsDb(0.5, 1.5))));
}

void TestAudioSound::encoderStopsWithItsStream() {
    Output out(dir_, "freed-sink", server_->url("/paced"), true);
    QVERIFY(out.stream);
    const QString mp3 = dir_.filePath("freed.mp3");
    QVERIFY(out.audio->EncodeStart(out.stream, {"lame", "-", mp3.toStdString()}, 0));
    QCOMPARE(out.audio->EncodeStart(out.stream, {"no-such-encoder-program", "-", "x"}, 0),
             AudioHandle{0});
    out.audio->ChannelPlay(out.stream);
    QVERIFY(out.playedAtLeast(1.0));
    QVERIFY(out.audio->StreamFree(out.stream));
    // Freed means the encoder has ended: its file is complete now.
    QVERIFY(QFileInfo(mp3).size() > 8000);
    const QString wav = dir_.filePath("freed.wav");
    QCOMPARE(QProcess::execute("ffmpeg", {"-v", "error", "-y", "-i", mp3, wav}), 0);
    QVERIFY(ReadWav(wav).seconds() > 0.7);
}

void TestAudioSound::equaliserFollowsAFormatChange_data() {
    QTest::addColumn<QString>("route");
    QTest::newRow("22.05 kHz mono, then 48 kHz stereo") << "/narrow-wide";
    QTest::newRow("48 kHz stereo, then 22.05 kHz mono") << "/wide-narrow";
}

void TestAudioSound::equaliserFollowsAFormatChange() {
    QFETCH(QString, route);
    const QString fixed = QStringLiteral("rate=44100,channels=2");
    Output flat(dir_, "changing-flat", server_->url(route), false, fixed);
    Output boosted(dir_, "changing-boost", server_->url(route), false, fixed);
    QVERIFY(flat.playToEnd(0.1f));
    QVERIFY(boosted.playToEnd(0.1f, {Band(0, 1000, 15)}));
    const WavData f = ReadWav(flat.path);
    const WavData b = ReadWav(boosted.path);
    QVERIFY2(std::abs(f.seconds() - 6.0) < 0.2, qPrintable(QString::number(f.seconds())));
    // The band is designed for each part's own rate, on each of its channels.
    for (double start : {0.5, 3.5}) {
        const double boost = b.rmsDb(start, start + 2) - f.rmsDb(start, start + 2);
        QVERIFY2(std::abs(boost - 15) < 0.5,
                 qPrintable(QStringLiteral("%1 s: %2 dB").arg(start).arg(boost)));
    }
}

void TestAudioSound::encoderKeepsTheFirstFormat_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::newRow("22.05 kHz mono, then 48 kHz stereo") << "/narrow-wide" << 22050 << 1;
    QTest::newRow("48 kHz stereo, then 22.05 kHz mono") << "/wide-narrow" << 48000 << 2;
}

void TestAudioSound::encoderKeepsTheFirstFormat() {
    QFETCH(QString, route);
    QFETCH(int, rate);
    QFETCH(int, channels);
    const WavData w = RecordedToEnd(server_->url(route),
                                    dir_.filePath(QStringLiteral("changing%1.mp3").arg(rate)));
    QCOMPARE(w.rate, rate);
    QCOMPARE(w.channels, channels);
    // 3 s of each format, at its own speed and level.
    QVERIFY2(std::abs(w.seconds() - 6.0) < 6.0 * 0.02, qPrintable(QString::number(w.seconds())));
    for (double start : {0.5, 3.5}) {
        const double hz = ToneHz(w, start, start + 2);
        QVERIFY2(std::abs(hz - 1000) < 10,
                 qPrintable(QStringLiteral("%1 s: %2 Hz").arg(start).arg(hz)));
        QVERIFY2(
            std::abs(w.rmsDb(start, start + 2) + 15.05) < 0.7,
            qPrintable(QStringLiteral("%1 s: %2 dB").arg(start).arg(w.rmsDb(start, start + 2))));
    }
}

void TestAudioSound::encoderDownMixesByPosition_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("surroundFrom"); // where the many-channel sound starts
    QTest::newRow("Ogg Vorbis 192 kHz 7.1") << "/vorbis-7.1" << 3.0 << 0.0;
    QTest::newRow("AAC 96 kHz 7.1") << "/aac-7.1" << 3.0 << 0.0;
    QTest::newRow("AAC 48 kHz 5.1") << "/aac-5.1" << 3.0 << 0.0;
    QTest::newRow("AAC 48 kHz stereo, then 5.1") << "/aac-stereo-5.1" << 6.0 << 3.0;
}

void TestAudioSound::encoderDownMixesByPosition() {
    QFETCH(QString, route);
    QFETCH(double, seconds);
    QFETCH(double, surroundFrom);
    const WavData w =
        RecordedToEnd(server_->url(route), dir_.filePath(QString(route).remove('/') + ".mp3"));
    // The encoder takes at most two channels: the file is stereo, and as long as the stream.
    QCOMPARE(w.channels, 2);
    QVERIFY2(std::abs(w.seconds() - seconds) < seconds * 0.02,
             qPrintable(QString::number(w.seconds())));
    // The centre speaker is heard from both sides alike.
    const double from = surroundFrom + 0.5;
    const double to = surroundFrom + 2.5;
    const double left = w.rmsDb(from, to, 0);
    const double right = w.rmsDb(from, to, 1);
    QVERIFY2(left > -40 && std::abs(left - right) < 0.5,
             qPrintable(QStringLiteral("left %1 dB, right %2 dB").arg(left).arg(right)));
}

void TestAudioSound::encoderLosesNoSampleAtFormatChanges_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("unchanging"); // the first part alone, over and over
    QTest::newRow("8 kHz mono first, 23 changes") << "/from-8k"
                                                  << "/only-8k";
    QTest::newRow("48 kHz stereo first, 23 changes") << "/from-48k"
                                                     << "/only-48k";
}

void TestAudioSound::encoderLosesNoSampleAtFormatChanges() {
    QFETCH(QString, route);
    QFETCH(QString, unchanging);
    // The first decoded sound passes at the opening, before an encoder can
    // start: the stream that never changes tells how long that is.
    const std::optional<double> atOpening = PlayedButNotRecorded(dir_, server_->url(unchanging));
    const std::optional<double> missing = PlayedButNotRecorded(dir_, server_->url(route));
    QVERIFY(atOpening && missing);
    QVERIFY2(*atOpening < 0.1, qPrintable(QString::number(*atOpening)));
    QVERIFY2(std::abs(*missing - *atOpening) < 0.020,
             qPrintable(QStringLiteral("%1 s lost at the changes").arg(*missing - *atOpening)));
}

void TestAudioSound::encoderStartedAsItsStreamGoes_data() {
    QTest::addColumn<QString>("end");
    QTest::newRow("StreamFree") << "StreamFree";
    QTest::newRow("the stream ends") << "ends";
    QTest::newRow("Free") << "Free";
}

// Encoders started one after another while their stream goes: each is either
// refused or ended with its stream, and the library keeps no handle of one.
void TestAudioSound::encoderStartedAsItsStreamGoes() {
    QFETCH(QString, end);
    qputenv("WAVELUX_AUDIO_SINK", "fakesink"); // as fast as it decodes
    // A start is in progress while its child starts, a short moment: many rounds.
    for (int round = 0; round < 10; ++round) {
        AudioLibrary audio;
        QVERIFY(audio.Init(-1, 44100, 0));
        const AudioHandle stream = audio.StreamCreateURL(server_->url("/tone").toStdString(), 0,
                                                         kStreamBlock | kStreamAutofree, nullptr);
        QVERIFY(stream);
        std::vector<AudioHandle> started;
        std::atomic<bool> oneStarted{false};
        std::thread starter([&] {
            // Until the library no longer knows the stream; `cat` takes the sound.
            QDeadlineTimer deadline(bound::kOpeningMs);
            while (!deadline.hasExpired()) {
                if (const AudioHandle encoder =
                        audio.EncodeStart(stream, {"cat"}, kEncodeAutofree)) {
                    started.push_back(encoder);
                    oneStarted = true;
                } else if (AudioLibrary::ErrorGetCode() == AudioError::Handle) {
                    break;
                }
            }
        });
        const bool running = QTest::qWaitFor([&] { return oneStarted.load(); }, bound::kProcessMs);
        if (end == "StreamFree")
            audio.StreamFree(stream);
        else if (end == "Free")
            audio.Free();
        else
            audio.ChannelPlay(stream); // to its end, where the library frees it
        starter.join();
        QVERIFY(running);
        for (const AudioHandle encoder : started)
            QCOMPARE(audio.EncodeIsActive(encoder), ActiveState::Stopped);
        QCOMPARE(audio.EncodeCount(), std::size_t{0});
        // A stream that ended is freed on the library's callback thread: its
        // encoders end there.
        QStringList left;
        const bool gone = QTest::qWaitFor(
            [&] {
                left.clear();
                for (const ChildOfOurs& child : ChildrenOfOurs())
                    if (child.name == "cat")
                        left << QString::number(child.pid) + " " + child.state;
                return left.isEmpty();
            },
            bound::kProcessMs);
        QVERIFY2(gone, qPrintable(left.join(", ")));
    }
}

QTEST_GUILESS_MAIN(TestAudioSound)
#include "test_audio_sound.moc"
