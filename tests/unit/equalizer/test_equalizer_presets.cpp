// Preset files as the player ships and reads them, the preset list and the
// slider-to-gain mapping.
#include "HostileFiles.h"
#include "logic/equalizer/EqualizerPresets.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace wavelux;
using namespace wavelux::test;

namespace {

// Each line gets the end marker after it, the last line too.
QByteArray Lines(const QList<QByteArray>& lines, const QByteArray& end) {
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + end;
    return bytes;
}

// The caller supplies the byte-order mark, which is put in front of the encoded text.
QByteArray Utf16(const QString& text, QStringConverter::Encoding encoding, QByteArray mark) {
    QStringEncoder encoder(encoding);
    return mark + QByteArray(encoder(text));
}

// Ten values, one per band, all inside the 0 to 30 slider range.
const QList<QByteArray> kTen = {"8", "9", "10", "11", "12", "13", "14", "15", "16", "17"};
const std::vector<int> kTenValues = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17};

} // namespace

class EqualizerPresetsTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::vector<int>>("values");
        QTest::addColumn<bool>("fails");
        // The Latin-1 reading of the CR LF form is encoded again as UTF-16 for the two marked
        // cases.
        const QString tenText = QString::fromLatin1(Lines(kTen, "\r\n"));
        // CR LF, LF and CR all end a line, and a UTF-8, UTF-16 LE or UTF-16 BE mark is honoured.
        QTest::newRow("CR LF") << Lines(kTen, "\r\n") << kTenValues << false;
        QTest::newRow("LF") << Lines(kTen, "\n") << kTenValues << false;
        QTest::newRow("CR") << Lines(kTen, "\r") << kTenValues << false;
        QTest::newRow("no break after the last line")
            << Lines(kTen, "\n").chopped(1) << kTenValues << false;
        QTest::newRow("UTF-8 mark")
            << QByteArray("\xEF\xBB\xBF") + Lines(kTen, "\r\n") << kTenValues << false;
        QTest::newRow("UTF-16 LE mark")
            << Utf16(tenText, QStringConverter::Utf16LE, QByteArray("\xFF\xFE")) << kTenValues
            << false;
        QTest::newRow("UTF-16 BE mark")
            << Utf16(tenText, QStringConverter::Utf16BE, QByteArray("\xFE\xFF")) << kTenValues
            << false;
        // Only the first ten lines are read, so anything after them does not matter.
        QTest::newRow("further lines ignored")
            << Lines(kTen + QList<QByteArray>{"junk", "99"}, "\r\n") << kTenValues << false;
        // Values are clamped to 0..30: 40 and 31 become 30, and -5 becomes 0. A leading '+' and
        // surrounding blanks are accepted.
        QTest::newRow("clamped to the slider range")
            << Lines({"40", "-5", "30", "0", "+7", " 12 ", "15", "15", "15", "31"}, "\r\n")
            << std::vector<int>{30, 0, 30, 0, 7, 12, 15, 15, 15, 30} << false;
        QTest::newRow("nine lines")
            << Lines(kTen.mid(0, 9), "\r\n")
            << std::vector<int>(kTenValues.begin(), kTenValues.begin() + 9) << true;
        QTest::newRow("a word on line 4")
            << Lines({"1", "2", "3", "loud", "5", "6", "7", "8", "9", "10"}, "\n")
            << std::vector<int>{1, 2, 3} << true;
        QTest::newRow("an 8-bit word on line 2")
            << Lines({"1", "\xe3\xf0\xee\xec\xea\xee", "3", "4", "5", "6", "7", "8", "9", "10"},
                     "\n")
            << std::vector<int>{1} << true;
        // A fraction, a number beyond 32 bits or an empty line stops the parse at that line, and
        // so does an empty or broken UTF-16 file.
        QTest::newRow("a fraction")
            << Lines({"1.5", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, "\n")
            << std::vector<int>{} << true;
        QTest::newRow("beyond 32 bits")
            << Lines({"1", "2", "99999999999", "4", "5", "6", "7", "8", "9", "10"}, "\n")
            << std::vector<int>{1, 2} << true;
        QTest::newRow("an empty line")
            << Lines({"1", "", "3", "4", "5", "6", "7", "8", "9", "10"}, "\n")
            << std::vector<int>{1} << true;
        QTest::newRow("empty file") << QByteArray() << std::vector<int>{} << true;
        QTest::newRow("broken UTF-16 after its mark")
            << QByteArray("\xFF\xFE\x31", 3) << std::vector<int>{} << true;
    }

    void parse() {
        QFETCH(QByteArray, bytes);
        QFETCH(std::vector<int>, values);
        QFETCH(bool, fails);
        const PresetValues preset = ParsePreset(bytes);
        QCOMPARE(preset.values, values);
        // The error text is non-empty exactly when the parse fails.
        QCOMPARE(!preset.error.isEmpty(), fails);
    }

    void messageNamesTheBadLine() {
        // The message quotes the bad line. An 8-bit line shows up as the Cyrillic word the test
        // expects, not as raw bytes.
        const PresetValues word =
            ParsePreset(Lines({"1", "loud", "3", "4", "5", "6", "7", "8", "9", "10"}, "\n"));
        QVERIFY2(word.error.contains(QStringLiteral("'loud'")), qPrintable(word.error));
        const PresetValues cyrillic = ParsePreset(QByteArray("1\n\xe3\xf0\xee\xec\xea\xee\n"));
        QVERIFY2(cyrillic.error.contains(QStringLiteral("громко")), qPrintable(cyrillic.error));
    }

    // A missing file gives no values and an error naming the path, and reading must not create the
    // file.
    void missingFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("absent.txt"));
        const PresetValues preset = ReadPresetFile(path);
        QVERIFY(preset.values.empty());
        QVERIFY(preset.error.contains(path));
        QVERIFY(!QFile::exists(path)); // read only, never created
    }

    // Never opened, and never read without bound: at once, a message that
    // names the file.
    void fileThatIsNoPreset_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a named pipe") << "pipe";
        QTest::newRow("a link to a device that reads zeros") << "device link";
        QTest::newRow("larger than any preset") << "huge";
    }
    void fileThatIsNoPreset() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rock.txt"));
        // PlantedFile puts the requested kind of file at path, and Untouched checks afterwards
        // that reading left it unchanged. Each case must return within 2000 ms with no values and
        // an error naming the path.
        const PlantedFile planted(kind, path, dir.path());
        QVERIFY(planted.valid());
        if (kind == "huge") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(Lines(kTen, "\r\n"));
            file.close();
            // The content is a valid preset, so only the size, one byte over 64 KiB, can make the
            // read fail.
            QVERIFY(QFile::resize(path, 64 * 1024 + 1));
        }
        QElapsedTimer clock;
        clock.start();
        const PresetValues preset = ReadPresetFile(path);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(preset.values.empty());
        QVERIFY2(preset.error.contains(path), qPrintable(preset.error));
        QVERIFY(planted.Untouched());
    }

    void linkToAPresetIsFollowed() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("mine.txt"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Lines(kTen, "\r\n"));
        file.close();
        const QString path = dir.filePath(QStringLiteral("rock.txt"));
        // The link target is relative, so it resolves in the link's own directory. A link to a
        // regular preset is followed, unlike the device link above.
        QCOMPARE(::symlink("mine.txt", QFile::encodeName(path).constData()), 0);
        QCOMPARE(ReadPresetFile(path).values, kTenValues);
    }

    void everyShippedPresetLoads() {
        // Every preset the list names in the source tree must load without error and with exactly
        // one value per band. The first one holds 15 everywhere, which is a gain of 0 dB in the
        // gains test below.
        const QDir seed(QStringLiteral(WAVELUX_SOURCE_DIR "/player/resources/seed/eq"));
        const std::vector<MyEqual> items = MakeEqualizerItems(seed.path() + u'/', QString());
        for (const MyEqual& item : items) {
            const PresetValues preset = ReadPresetFile(item.fname);
            QVERIFY2(preset.error.isEmpty(), qPrintable(item.fname + u' ' + preset.error));
            QCOMPARE(preset.values.size(), size_t(EqualizerBandCount));
        }
        QCOMPARE(ReadPresetFile(items[0].fname).values, std::vector<int>(10, 15));
    }

    void presetList() {
        // There are 14 items, and each id equals its position. Item 0 takes the given name
        // verbatim, trailing blank included, but its file stays default.txt. The other files are
        // the lowercase name plus ".txt" under the directory.
        const std::vector<MyEqual> items =
            MakeEqualizerItems(QStringLiteral("/data/eq/"), QStringLiteral("Default "));
        QCOMPARE(items.size(), size_t(14));
        const char* const names[] = {"Default ",        "Classical", "Club", "Dance",   "Fullbass",
                                     "Fullbasstremble", "Largehall", "Live", "Party",   "Pop",
                                     "Reggae",          "Rock",      "Ska",  "Softrock"};
        for (int i = 0; i < 14; ++i) {
            QCOMPARE(items[size_t(i)].id, i);
            QCOMPARE(items[size_t(i)].name, QString::fromLatin1(names[i]));
        }
        QCOMPARE(items[0].fname, QStringLiteral("/data/eq/default.txt"));
        QCOMPARE(items[5].fname, QStringLiteral("/data/eq/fullbasstremble.txt"));
        QCOMPARE(items[13].fname, QStringLiteral("/data/eq/softrock.txt"));
    }

    void gains_data() {
        QTest::addColumn<double>("slider");
        QTest::addColumn<float>("gain");
        QTest::newRow("top") << 0.0 << 15.0f;
        QTest::newRow("middle") << 15.0 << 0.0f;
        QTest::newRow("bottom") << 30.0 << -15.0f;
        QTest::newRow("between") << 22.7 << -7.7f;
    }

    void gains() {
        QFETCH(double, slider);
        QFETCH(float, gain);
        // The gain is 15 minus the slider position: 0 gives +15, 30 gives -15 and 22.7 gives -7.7.
        // Adding 100 to both sides keeps qFuzzyCompare working when the expected gain is 0, where
        // its relative test always fails.
        QVERIFY(qFuzzyCompare(BandGainDb(slider) + 100.0f, gain + 100.0f));
    }

    void bands() {
        // Every band's centre and the shared bandwidth are compared as exact floats, so any change
        // to these constants must update the table.
        const float expected[] = {60, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000};
        for (int band = 0; band < EqualizerBandCount; ++band)
            QCOMPARE(EqualizerCenters[size_t(band)], expected[band]);
        QCOMPARE(EqualizerBandwidth, 0.45f);
    }
};

QTEST_GUILESS_MAIN(EqualizerPresetsTest)
#include "test_equalizer_presets.moc"
