// Names of recordings: the cleaning of titles and station names, the counter
// shared by both modes, free names beside existing files, the 255-byte limit
// and the encoder's argument vector.
#include "logic/links/SearchAddress.h"
#include "logic/recording/RecordNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace wavelux;

namespace {

QString Folder(const QTemporaryDir& dir) {
    // The trailing slash matters: ReserveRecordingFile is given folder + name, as first->path
    // below shows.
    return dir.path() + QLatin1Char('/');
}

// QVERIFY returns only from this helper on failure; the failure is recorded, but the calling test
// runs on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // The marker makes a missing file fail the comparison visibly instead of matching empty
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class RecordNamesTest : public QObject {
    Q_OBJECT

private slots:
    void trackNames_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("artist - song") << "Artist - Song"
                                       << "Artist-Song";
        QTest::newRow("question and colon") << "Artist - Song: Live?"
                                            << "Artist-SongLive";
        QTest::newRow("all ten") << "a/b\\c d*e\"f:g|h<i>j?k"
                                 << "abcdefghijk";
        QTest::newRow("only removed") << " /\\*\":|<>?"
                                      << "";
        QTest::newRow("buffering text") << "buffering - 100%"
                                        << "buffering-100%";
        // Tab, newline, 0x01, DEL and U+0085 are all removed.
        QTest::newRow("controls") << QString::fromUtf8("A\tB\nC\x01"
                                                       "D\x7f"
                                                       "E\u0085F")
                                  << "ABCDEF";
        QTest::newRow("underscore kept") << "a_b"
                                         << "a_b";
        QTest::newRow("cyrillic") << QString::fromUtf8("Группа - Песня")
                                  << QString::fromUtf8("Группа-Песня");
        // Dots are not treated specially: ".." stays a name as it is.
        QTest::newRow("dots stay a name") << ".."
                                          << "..";
    }
    void trackNames() {
        QFETCH(QString, title);
        QFETCH(QString, name);
        int counter = 0;
        QCOMPARE(TrackName(title, counter), name);
        QCOMPARE(counter, 0); // only an empty title uses the counter
    }

    // StreamName turns blanks into "_" first, then removes the nine signs, then appends "_" and
    // the counter after raising it: from 2 the suffix is _3 and the counter is left at 3.
    void streamNames_data() {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("name");
        // Blanks first become "_", so a blank never vanishes.
        QTest::newRow("blanks") << "Jazz Cafe"
                                << "Jazz_Cafe_3";
        // Blanks become "_" to give Radio_"One":_24/7, then the quote marks, colon and slash go,
        // leaving Radio_One_247.
        QTest::newRow("quote and colon") << "Radio \"One\": 24/7"
                                         << "Radio_One_247_3";
        QTest::newRow("nine removed") << "a/\\*\":|<>?b"
                                      << "ab_3";
        // A tab is not a blank, so it is removed as a control character rather than turned into
        // "_".
        QTest::newRow("tab is no blank") << "A\tB"
                                         << "AB_3";
        QTest::newRow("unknown") << "unknown"
                                 << "unknown_3";
    }
    void streamNames() {
        QFETCH(QString, station);
        QFETCH(QString, name);
        int counter = 2;
        QCOMPARE(StreamName(station, counter), name);
        QCOMPARE(counter, 3);
    }

    // Stream names and empty titles draw on one counter: the stream takes 1, the next empty title
    // 2; a non-empty title leaves it at 2, so the next empty title gets 3.
    void counterSharedByBothModes() {
        int counter = 0;
        QCOMPARE(StreamName(QStringLiteral("Jazz Cafe"), counter), QStringLiteral("Jazz_Cafe_1"));
        QCOMPARE(TrackName(QString(), counter), QStringLiteral("Unknown2"));
        QCOMPARE(TrackName(QStringLiteral("x"), counter), QStringLiteral("x"));
        QCOMPARE(TrackName(QString(), counter), QStringLiteral("Unknown3"));
    }

    // The fitted name plus suffix plus ".mp3" must fit 255 UTF-8 bytes: 300 'a' give 251
    // characters and 248 with "_12". Two-byte Cyrillic gives 125 characters (250 bytes). A
    // four-byte astral character takes two UTF-16 units, so the cut must never leave a lone high
    // surrogate.
    void longNamesFit255Bytes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("latin") << QString(300, QLatin1Char('a')) << "";
        QTest::newRow("latin with suffix") << QString(300, QLatin1Char('a')) << "_12";
        QTest::newRow("cyrillic, two bytes each") << QString(200, QChar(0x0436)) << "";
        QTest::newRow("astral, four bytes each")
            << QString::fromUcs4(std::u32string(100, U'\U0001F3B5').c_str()) << "_2";
        QTest::newRow("short stays") << "short"
                                     << "_2";
    }
    void longNamesFit255Bytes() {
        QFETCH(QString, name);
        QFETCH(QString, suffix);
        const QString fitted = FitFileName(name, suffix);
        const QByteArray bytes = (fitted + suffix + QStringLiteral(".mp3")).toUtf8();
        QVERIFY(bytes.size() <= 255);
        QVERIFY(name.startsWith(fitted));
        QVERIFY(!fitted.isEmpty() && !fitted.back().isHighSurrogate());
        // Not cut more than one character needs.
        if (fitted != name)
            QVERIFY(
                (name.left(fitted.size() + (QChar::requiresSurrogates(name.toUcs4()[0]) ? 2 : 1)) +
                 suffix + QStringLiteral(".mp3"))
                    .toUtf8()
                    .size() > 255);
        else
            QCOMPARE(fitted, QStringLiteral("short"));
    }

    // ReserveRecordingFile creates the file at once, so the next call sees the name taken.
    // Suffixes count from _2 and skip any name in use, here a user's _3, and the files already
    // there are left unchanged.
    void freeNameIsClaimedAndNothingOverwritten() {
        QTemporaryDir dir;
        const QString folder = Folder(dir);
        const auto first = ReserveRecordingFile(folder, QStringLiteral("Artist-Song"));
        QVERIFY(first);
        QCOMPARE(first->name, QStringLiteral("Artist-Song"));
        QCOMPARE(first->path, folder + QStringLiteral("Artist-Song.mp3"));
        QVERIFY(QFile::exists(first->path)); // claimed at once
        WriteFile(first->path, "first recording");
        WriteFile(folder + QStringLiteral("Artist-Song_3.mp3"), "third, made by the user");
        const auto second = ReserveRecordingFile(folder, QStringLiteral("Artist-Song"));
        QVERIFY(second);
        QCOMPARE(second->name, QStringLiteral("Artist-Song_2"));
        const auto third = ReserveRecordingFile(folder, QStringLiteral("Artist-Song"));
        QVERIFY(third);
        QCOMPARE(third->name, QStringLiteral("Artist-Song_4"));
        QCOMPARE(ReadFile(first->path), QByteArray("first recording"));
        QCOMPARE(ReadFile(folder + QStringLiteral("Artist-Song_3.mp3")),
                 QByteArray("third, made by the user"));
        // A folder of that name is taken too.
        QVERIFY(QDir(folder).mkdir(QStringLiteral("Dir.mp3")));
        // A directory named Dir.mp3 makes the name taken as well, so Dir becomes Dir_2.
        QCOMPARE(ReserveRecordingFile(folder, QStringLiteral("Dir"))->name,
                 QStringLiteral("Dir_2"));
    }

    void emptyNameIsTheHiddenMp3() {
        QTemporaryDir dir;
        const auto file = ReserveRecordingFile(Folder(dir), QString());
        QVERIFY(file);
        // An empty name gives just ".mp3", and the second one becomes "_2".
        QCOMPARE(file->path, Folder(dir) + QStringLiteral(".mp3"));
        QCOMPARE(ReserveRecordingFile(Folder(dir), QString())->name, QStringLiteral("_2"));
    }

    void longNameWithSuffixStillFits() {
        QTemporaryDir dir;
        const QString name(300, QLatin1Char('b'));
        const auto first = ReserveRecordingFile(Folder(dir), name);
        const auto second = ReserveRecordingFile(Folder(dir), name);
        QVERIFY(first && second);
        // 251 characters plus ".mp3" is exactly 255 bytes; with "_2" the base is cut to 249, so
        // the name including its suffix is still 251.
        QCOMPARE(first->name.size(), 251);
        QVERIFY(second->name.endsWith(QStringLiteral("_2")));
        QCOMPARE(second->name.size(), 251);
        QVERIFY(QFile::exists(first->path) && QFile::exists(second->path));
    }

    void folderThatTakesNoFile() {
        QTemporaryDir dir;
        QVERIFY(
            !ReserveRecordingFile(Folder(dir) + QStringLiteral("missing/"), QStringLiteral("a")));
        // Read and execute only. The probe tells whether this process can write there anyway;
        // permissions are restored before QSKIP so the folder can still be removed when
        // QTemporaryDir goes away.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        const bool ignored =
            QFile(Folder(dir) + QStringLiteral("probe")).open(QIODevice::WriteOnly);
        const bool refused = !ReserveRecordingFile(Folder(dir), QStringLiteral("a"));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (ignored)
            QSKIP("running with rights that ignore the folder's permissions");
        QVERIFY(refused);
    }

    void encoderArguments() {
        const RecordingFile file{QString::fromUtf8("Группа-Песня"),
                                 QString::fromUtf8("/music/Группа-Песня.mp3")};
        // One element per argument: the title follows "--tt" and the output path comes last, both
        // whole and unquoted.
        const std::vector<std::string> expected{
            "lame",     "--tt", "Группа-Песня",           "--alt-preset",
            "standard", "-",    "/music/Группа-Песня.mp3"};
        QCOMPARE(EncoderArguments(file), expected);
    }

    void searchAddress_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("address");
        QTest::newRow("blanks") << "A - B"
                                << "http://s/search?q=A%20-%20B";
        QTest::newRow("ampersand and plus") << "Tom & Jerry+1"
                                            << "http://s/search?q=Tom%20%26%20Jerry%2B1";
        QTest::newRow("cyrillic") << QString::fromUtf8("Ж") << "http://s/search?q=%D0%96";
        QTest::newRow("equals, hash, question") << "a=b#c?"
                                                << "http://s/search?q=a%3Db%23c%3F";
    }
    void searchAddress() {
        QFETCH(QString, title);
        QFETCH(QString, address);
        QCOMPARE(SearchAddress(QStringLiteral("http://s"), "/search", "q", title), address);
        // An empty base address gives an empty result whatever the title.
        QCOMPARE(SearchAddress(QString(), "/search", "q", title), QString());
    }
};

QTEST_GUILESS_MAIN(RecordNamesTest)
#include "test_record_names.moc"
