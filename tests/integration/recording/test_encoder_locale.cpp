// The recording encoder started by a player running under the C locale: the
// title tag it writes is read back as the title it was given.
#include "WaitBounds.h"
#include "audio/EncoderProcess.h"
#include "logic/recording/RecordNames.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <cmath>
#include <vector>

using namespace wavelux;

namespace {

// The title tag of an MP3 file as ffprobe reads it.
QString TitleTag(const QString& path) {
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {"-v", "error", "-show_entries", "format_tags=title", "-of", "json", path});
    if (!ffprobe.waitForFinished(wavelux::test::bound::kProcessMs) || ffprobe.exitCode() != 0)
        return QStringLiteral("(ffprobe failed)");
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput())
        .object()
        .value("format")
        .toObject()
        .value("tags")
        .toObject()
        .value("title")
        .toString();
}

} // namespace

class EncoderLocaleTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // The player's own locale is the C locale here.
        QCOMPARE(QByteArray(std::setlocale(LC_ALL, "")), QByteArray("C"));
    }

    void titleTagUnderTheCLocale_data() {
        QTest::addColumn<QString>("title");
        QTest::newRow("Cyrillic") << QStringLiteral("Кино - Группа крови");
        QTest::newRow("Latin with accents") << QStringLiteral("Café Müller");
        QTest::newRow("ASCII") << QStringLiteral("Plain Title");
    }

    void titleTagUnderTheCLocale() {
        QFETCH(QString, title);
        const RecordingFile file{title, dir.filePath(QString::fromLatin1(QTest::currentDataTag()) +
                                                     QStringLiteral(".mp3"))};
        auto encoder = EncoderProcess::start(EncoderArguments(file));
        QVERIFY(encoder);
        // One second of a 440 Hz tone, stereo at 44.1 kHz.
        constexpr int rate = 44100;
        std::vector<float> samples(2 * rate);
        for (int i = 0; i < rate; ++i)
            samples[2 * i] = samples[2 * i + 1] = 0.3f * float(std::sin(2 * M_PI * 440 * i / rate));
        encoder->feed(samples.data(), rate, SoundFormat{rate, 2});
        encoder->stop();
        QVERIFY(QFileInfo(file.path).size() > 1000);
        QCOMPARE(TitleTag(file.path), title);
    }
};

QTEST_GUILESS_MAIN(EncoderLocaleTest)
#include "test_encoder_locale.moc"
