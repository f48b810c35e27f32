// The equaliser of the settings window measured on what the player outputs: a
// 1 kHz tone rises by 15 dB with band 5 at the top of its slider, and is flat
// with the box off, also when the box was ticked while the stream buffered.
#include "AudioTestConfig.h"
#include "IcyServer.h"
#include "PrivateUser.h"
#include "WaitBounds.h"
#include "WavReader.h"
#include "audio/AudioLibrary.h"
#include "windows/Forms.h"
#include "windows/PlayerWindows.h"
#include "windows/main/FMain.h"
#include "windows/settings/FConfig.h"
#include "windows/settings/TrackBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace wavelux;
using namespace wavelux::test;

class EqualizerSoundTest : public QObject {
    Q_OBJECT

public:
    explicit EqualizerSoundTest(QString wav)
        : wav(std::move(wav)) {}

private:
    const QString wav;

private slots:
    void boostAtItsBandAndFlatWhenOff() {
        const QJsonObject sounds{{"tone", Sound("mp3", 1000, 12, 0.025)}};
        const QJsonObject routes{
            {"/tone", Stream("tone", "audio/mpeg", {{"icy_br", 128}, {"loop", false}})}};
        IcyServer server(Config(sounds, routes), IcyServerScript());
        QVERIFY(server.ok());

        PlayerWindows windows(nullptr);
        TMain& main = windows.main();
        TConfig& config = *Forms::Config;
        for (TrackBar* band : config.eq)
            band->SetValue(15);
        config.eq[4]->SetValue(0); // band 5, 1000 Hz: +15 dB
        config.cbEqual->setChecked(false);

        main.Engine().PlayUrl(server.url("/tone").toUtf8());
        // Ticked while the stream buffers: the start of playback puts the
        // effect on again, and the stream must still carry only one.
        QVERIFY(
            QTest::qWaitFor([&] { return main.Engine().StreamHandle() != 0; }, bound::kOpeningMs));
        config.cbEqual->setChecked(true);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return main.Engine().Audio().ChannelIsActive(main.Engine().StreamHandle()) ==
                       ActiveState::Playing;
            },
            bound::kOpeningMs));
        // Times are the output's own: how much sound the sink has written.
        const auto written = [this] {
            return ReadWav(wav).seconds();
        };
        QVERIFY(QTest::qWaitFor([&] { return written() >= 2.5; }, bound::kOpeningMs));
        config.cbEqual->setChecked(false);
        const double off = written();
        QVERIFY(QTest::qWaitFor([&] { return written() >= off + 2.5; }, bound::kOpeningMs));
        main.Engine().StopStream();

        const WavData out = ReadWav(wav);
        QVERIFY(out.ok());
        QVERIFY2(out.seconds() > off + 2, qPrintable(QString::number(out.seconds())));
        const double boosted = out.rmsDb(0.5, off - 0.4);
        const double flat = out.rmsDb(off + 0.4, off + 2.0);
        // Amplitude 0.025: RMS -35 dB flat.
        QVERIFY2(std::abs(flat + 35.05) < 1.0, qPrintable(QString::number(flat)));
        QVERIFY2(std::abs(boosted - flat - 15.0) < 1.0,
                 qPrintable(QStringLiteral("boost %1 dB").arg(boosted - flat)));
    }
};

int main(int argc, char** argv) {
    QTemporaryDir home;
    wavelux::test::UsePrivateUser(home.path());
    if (!UseSettings(home.path(), QByteArray()))
        return 1;
    const QString wav = home.filePath(QStringLiteral("out.wav"));
    qputenv("WAVELUX_AUDIO_SINK",
            QStringLiteral("audioconvert ! audio/x-raw,format=S16LE ! wavenc ! "
                           "filesink location=%1 sync=true buffer-mode=unbuffered")
                .arg(wav)
                .toUtf8());
    QApplication app(argc, argv);
    EqualizerSoundTest test(wav);
    return QTest::qExec(&test, argc, argv);
}

#include "test_equalizer_sound.moc"
