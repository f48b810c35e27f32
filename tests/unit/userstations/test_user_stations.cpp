// The user-station file, its logos and the add, edit and delete steps.
#include "HostileFiles.h"
#include "logic/LineFile.h"
#include "logic/userstations/MyLogos.h"
#include "logic/userstations/UserStationEdits.h"
#include "logic/userstations/UserStationsFile.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace wavelux;
using namespace wavelux::test;

namespace {

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Replaces the whole file. On failure QVERIFY and QCOMPARE return only from this helper, so the
// calling test goes on and its later byte checks report the difference.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Gives a 40 by 20 picture of one colour. Tests tell saved logos apart by reading a pixel such as
// (5, 5) and checking one channel above 200, because JPEG does not keep exact values.
QImage Picture(QColor color) {
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Every file under `root`, relative to it, sorted.
QStringList FilesUnder(const QString& root) {
    // Hidden and system entries are listed as well, so pipes, links and dot files also show up
    // when folder contents are compared.
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace

// Each test function and data row gets its own data folder inside one temporary directory that
// lasts the whole run, so no test sees another's files.
class TestUserStations : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Rebuilt by init() before every test function and data row.
    AppPaths paths_;
    // Holds the default logo's bytes as init() wrote them. Later checks compare against it to
    // prove that no step rewrites or removes that file.
    QByteArray defaultLogo_;

    QString StationsFile() const { return UserStationsFilePath(paths_.Pathapp); }

    // Loads through the same function the player uses. A failed load aborts the whole run with
    // qFatal rather than letting a test continue with no stations.
    std::vector<MyChannelRecord> Load() {
        auto stations = LoadMyChannels(paths_.Pathapp);
        if (!stations)
            qFatal("user stations did not load");
        return *stations;
    }

    MyChannelRecord Add(const std::vector<MyChannelRecord>& stations, const QString& name,
                        const QImage& picture = {}) {
        const UserStationOutcome outcome =
            AddUserStation(paths_, stations, {name, QStringLiteral("http://s/") + name, picture});
        if (!outcome.ok)
            qFatal("add failed: %s", qPrintable(outcome.error));
        return outcome.station;
    }

private slots:
    void init() {
        // currentDataTag() is null for tests without data rows; an empty tag is used then.
        const QString tag = QTest::currentDataTag() ? QTest::currentDataTag() : QString();
        // The folder name joins the test function and the data tag, e.g. "split-plain/", so every
        // row starts with no station file.
        paths_ = AppPaths::ForDataFolder(dir_.path() + u'/' + QTest::currentTestFunction() + u'-' +
                                             tag + u'/',
                                         dir_.path() + QStringLiteral("/music/"));
        QVERIFY(QDir().mkpath(paths_.PathMyLogo));
        // Writes a grey JPEG as the shared default logo, which stations without a picture of their
        // own point to.
        QVERIFY(Picture(Qt::gray).save(paths_.PathMyLogo + DefaultMyLogo, "jpeg"));
        defaultLogo_ = ReadBytes(paths_.PathMyLogo + DefaultMyLogo);
    }

    // The name runs to the first '|' and the image starts after the last '~'. When a mark is
    // missing, the fields fall back as the rows below show.
    void split_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("img");
        QTest::newRow("plain") << "Rock|http://r/1~Rock.jpg"
                               << "Rock"
                               << "http://r/1"
                               << "Rock.jpg";
        // The address keeps its own '~' and '|' because only the first '|' and the last '~' split
        // the line.
        QTest::newRow("marks in the address") << "R|http://r/?a=~1|2~def.jpg"
                                              << "R"
                                              << "http://r/?a=~1|2"
                                              << "def.jpg";
        QTest::newRow("empty line") << ""
                                    << ""
                                    << ""
                                    << "";
        QTest::newRow("no marks") << "abc"
                                  << "abc"
                                  << "abc"
                                  << "abc";
        // With no '~', the image field is the whole line.
        QTest::newRow("no tilde") << "a|b"
                                  << "a"
                                  << "b"
                                  << "a|b";
        // With no '|', the name is the whole line and the address runs from the start up to the
        // '~'.
        QTest::newRow("no bar") << "a~b"
                                << "a~b"
                                << "a"
                                << "b";
        // The '~' comes before the '|', so the address runs from after the '|' to the end, while
        // the image still takes everything after that '~'.
        QTest::newRow("tilde only before the bar") << "a~b|c"
                                                   << "a~b"
                                                   << "c"
                                                   << "b|c";
    }
    void split() {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(QString, img);
        // The number passed becomes the record's id. The address is compared as UTF-8 bytes, while
        // the name and image are strings.
        QCOMPARE(SplitMyChannelLine(7, line), (MyChannelRecord{7, name, img, url.toUtf8()}));
    }

    // A station's line splits back into the same station, every character kept.
    void line_splits_back_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QString>("img");
        QTest::newRow("plain") << "Rock" << QByteArray("http://r/1") << "Rock.jpg";
        QTest::newRow("cyrillic") << QStringLiteral("Моё") << QByteArray("http://r/ё") << "def.jpg";
        // A byte-order mark inside the address must survive joining and splitting; it is not taken
        // for a file mark.
        QTest::newRow("address opening with a byte-order mark")
            << "R" << QByteArray("\xEF\xBB\xBFhttp://r/1") << "def.jpg";
        // Empty fields still make a line that splits back into empty fields.
        QTest::newRow("empty") << "" << QByteArray() << "";
    }
    void line_splits_back() {
        QFETCH(QString, name);
        QFETCH(QByteArray, url);
        QFETCH(QString, img);
        QCOMPARE(SplitMyChannelLine(3, MyChannelLine(name, url, img)),
                 (MyChannelRecord{3, name, img, url}));
    }

    // Each encoding is kept through a load, an add, an edit and a delete, and
    // the lines not touched stay byte for byte.
    void encodings_survive_data() {
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<QByteArray>("radio"); // "Радио" in the file's encoding
        // With no mark, the UTF-8 bytes alone must be recognised as UTF-8.
        QTest::newRow("utf-8") << QByteArray()
                               << QByteArray("\xD0\xA0\xD0\xB0\xD0\xB4\xD0\xB8\xD0\xBE");
        QTest::newRow("utf-8 with mark")
            << QByteArray("\xEF\xBB\xBF") << QByteArray("\xD0\xA0\xD0\xB0\xD0\xB4\xD0\xB8\xD0\xBE");
        // The same name in single-byte form with no mark, so the encoding must be judged from the
        // bytes.
        QTest::newRow("windows-1251") << QByteArray() << QByteArray("\xD0\xE0\xE4\xE8\xEE");
    }
    void encodings_survive() {
        QFETCH(QByteArray, mark);
        QFETCH(QByteArray, radio);
        // Lines end in CRLF; new lines written by the add are expected to end the same way.
        const QByteArray first = radio + "|http://a/~def.jpg\r\n";
        const QByteArray second = "Jazz|http://j/~def.jpg\r\n";
        WriteBytes(StationsFile(), mark + first + second);
        std::vector<MyChannelRecord> stations = Load();
        QCOMPARE(stations.size(), size_t(2));
        // Whatever the file's encoding, the first name decodes to the same text.
        QCOMPARE(stations[0].name, QStringLiteral("Радио"));

        // The new line is appended in the file's own encoding after the mark and the unchanged old
        // lines. Its address, which holds the name, is encoded the same way.
        stations.push_back(Add(stations, QStringLiteral("Радио 2")));
        QCOMPARE(ReadBytes(StationsFile()),
                 mark + first + second + radio + " 2|http://s/" + radio + " 2~def.jpg\r\n");

        // Edits id 1 and passes the default logo as its old logo with no picture, so the line
        // keeps "def.jpg".
        const UserStationOutcome edited =
            EditUserStation(paths_, stations, 1, paths_.PathMyLogo + DefaultMyLogo,
                            {QStringLiteral("Джаз"), QStringLiteral("http://j/"), QImage()});
        QVERIFY2(edited.ok, qPrintable(edited.error));
        const LineFile read = ReadLineFile(StationsFile());
        QCOMPARE(read.lines.at(1), QStringLiteral("Джаз|http://j/~def.jpg"));
        // The encoding after the edit matches the one found for the original mark and first line,
        // so an edit never converts the file.
        QCOMPARE(read.encoding, DecodeLineFile(mark + first).encoding);

        // `stations` still holds three records, so deleting id 1 removes only the edited line. The
        // first and the added line keep their bytes.
        const DeleteOutcome deleted = DeleteUserStation(paths_, stations, 1);
        QVERIFY2(deleted.ok, qPrintable(deleted.error));
        QCOMPARE(ReadBytes(StationsFile()),
                 mark + first + radio + " 2|http://s/" + radio + " 2~def.jpg\r\n");
    }

    // A 1251 file cannot hold every name: the station is then not added, the
    // file stays as it was and no logo is left behind.
    void station_not_written_is_not_added() {
        // A single Windows-1251 line sets the file's encoding.
        const QByteArray before("\xD0\xE0\xE4\xE8\xEE|http://a/~def.jpg\r\n");
        WriteBytes(StationsFile(), before);
        const std::vector<MyChannelRecord> stations = Load();
        // The name has no form in that encoding, and a picture is given, so a logo would otherwise
        // be saved.
        const UserStationOutcome outcome =
            AddUserStation(paths_, stations,
                           {QStringLiteral("日本"), QStringLiteral("http://n/"), Picture(Qt::red)});
        QVERIFY(!outcome.ok);
        QVERIFY(!outcome.error.isEmpty());
        QCOMPARE(ReadBytes(StationsFile()), before);
        QCOMPARE(FilesUnder(paths_.PathMyLogo), QStringList({"def.jpg"}));
    }

    // Each line is one station, with ids counting from 0 in file order.
    void lines_and_stations_agree_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("count");
        QTest::newRow("empty file") << QByteArray() << 0;
        QTest::newRow("one line") << QByteArray("a|b~c\r\n") << 1;
        // A last line without a break still counts.
        QTest::newRow("no break at the end") << QByteArray("a|b~c\r\nd|e~f") << 2;
        // One empty line gives one station, while an empty file gives none.
        QTest::newRow("one empty line") << QByteArray("\r\n") << 1;
        // A bare LF also ends a line.
        QTest::newRow("LF ends") << QByteArray("a\nb\n") << 2;
    }
    void lines_and_stations_agree() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, count);
        WriteBytes(StationsFile(), bytes);
        const std::vector<MyChannelRecord> stations = Load();
        QCOMPARE(int(stations.size()), count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(stations[size_t(i)].id, i);
    }

    void missing_file_is_created() {
        // The app folder exists, but no station file has been written yet.
        QVERIFY(QDir(paths_.Pathapp).exists());
        // Loading a missing file gives no stations and leaves an empty file behind.
        QCOMPARE(Load().size(), size_t(0));
        QCOMPARE(ReadBytes(StationsFile()), QByteArray());
        // An add with no earlier stations and no picture writes one CRLF-ended line that points at
        // the default logo.
        Add({}, QStringLiteral("A"));
        QCOMPARE(ReadBytes(StationsFile()), QByteArray("A|http://s/A~def.jpg\r\n"));
    }

    void unreadable_file_gives_nothing() {
        // Puts a directory where the station file should be.
        QVERIFY(QDir().mkpath(StationsFile()));
        // An unreadable file makes the load return nothing at all, unlike a missing file, which
        // gives an empty list.
        QVERIFY(!LoadMyChannels(paths_.Pathapp));
    }

    // Whatever is not a regular file is neither read nor replaced, at once:
    // no stations, and an add stores nothing.
    void not_a_regular_file_is_left_alone_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a named pipe") << "pipe";
        QTest::newRow("a link to a device that reads zeros") << "device link";
    }
    void not_a_regular_file_is_left_alone() {
        QFETCH(QString, kind);
        const PlantedFile planted(kind, StationsFile(), dir_.path());
        QVERIFY(planted.valid());
        // The mode is kept to prove afterwards that the object was not swapped for a regular file.
        const mode_t before = ModeOf(StationsFile());
        // Opening a pipe with no writer can block, and a zero device never ends, so the two-second
        // bound shows both calls give up at once.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!LoadMyChannels(paths_.Pathapp));
        const UserStationOutcome added =
            AddUserStation(paths_, {}, {QStringLiteral("A"), QStringLiteral("http://a/"), {}});
        QVERIFY(!added.ok);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(ModeOf(StationsFile()), before);
        QVERIFY(planted.Untouched());
    }

    // A station file kept elsewhere and linked in: read and written through
    // the link, which stays.
    void link_to_a_regular_file_is_followed() {
        // The real file lies outside the test's data folder.
        const QString target = dir_.filePath(QStringLiteral("stations-elsewhere.txt"));
        WriteBytes(target, "A|http://a/~def.jpg\r\n");
        // symlink() returns 0 on success.
        QCOMPARE(::symlink(QFile::encodeName(target).constData(),
                           QFile::encodeName(StationsFile()).constData()),
                 0);
        const std::vector<MyChannelRecord> stations = Load();
        QCOMPARE(stations.size(), size_t(1));
        Add(stations, QStringLiteral("B"));
        // After the add, the station path is still a link, so the write went through it instead of
        // replacing it.
        QVERIFY(S_ISLNK(ModeOf(StationsFile())));
        QCOMPARE(ReadBytes(target), QByteArray("A|http://a/~def.jpg\r\nB|http://s/B~def.jpg\r\n"));
    }

    // Byte 0x98 has no character in Windows-1251: it costs its own line's
    // text, never the other lines, and the line's bytes stay in the file.
    void undecodable_byte_costs_only_its_line() {
        // The first three bytes decode to the start of the name checked below; the fourth is the
        // undecodable byte.
        const QByteArray odd("\xD0\xEE\xEA\x98|http://r/~def.jpg\r\n");
        const QByteArray jazz("\xC4\xE6\xE0\xE7|http://j/~def.jpg\r\n");
        WriteBytes(StationsFile(), odd + jazz);
        std::vector<MyChannelRecord> stations = Load();
        QCOMPARE(stations.size(), size_t(2));
        // Only the start of the name is checked, so whatever the odd byte turns into is left open.
        QVERIFY(stations[0].name.startsWith(QStringLiteral("Рок")));
        // The address after the odd byte is still read whole.
        QCOMPARE(stations[0].url, QByteArray("http://r/"));
        QCOMPARE(stations[1], (MyChannelRecord{1, QStringLiteral("Джаз"), "def.jpg", "http://j/"}));
        // The added name is written in Windows-1251 after both original lines, whose bytes stay as
        // read, including 0x98.
        stations.push_back(Add(stations, QStringLiteral("Поп")));
        QCOMPARE(ReadBytes(StationsFile()),
                 odd + jazz + "\xCF\xEE\xEF|http://s/\xCF\xEE\xEF~def.jpg\r\n");
        // Deleting the second line still leaves the first line's original bytes.
        QVERIFY(DeleteUserStation(paths_, stations, 1).ok);
        QCOMPARE(ReadBytes(StationsFile()), odd + "\xCF\xEE\xEF|http://s/\xCF\xEE\xEF~def.jpg\r\n");
    }

    // A character whose second half looks like a stand-in for a byte (U+10080)
    // is a character, read and written as one.
    void characters_beyond_the_first_plane_survive() {
        // The name is the four-byte UTF-8 form of the code point compared below.
        const QByteArray line("\xF0\x90\x82\x80|http://a/~def.jpg\r\n");
        WriteBytes(StationsFile(), line);
        const std::vector<MyChannelRecord> stations = Load();
        QCOMPARE(stations.size(), size_t(1));
        const char32_t wide = 0x10080;
        // fromUcs4 turns the one code point into its surrogate pair.
        QCOMPARE(stations[0].name, QString::fromUcs4(&wide, 1));
        Add(stations, QStringLiteral("B"));
        // Appending another line leaves the original bytes of this one unchanged.
        QCOMPARE(ReadBytes(StationsFile()), line + "B|http://s/B~def.jpg\r\n");
    }

    void delete_renumbers() {
        std::vector<MyChannelRecord> stations;
        // Each station gets a logo named after it. The growing list is passed each time, so ids
        // follow 0, 1, 2.
        for (const char* name : {"A", "B", "C"})
            stations.push_back(Add(stations, QString::fromLatin1(name), Picture(Qt::blue)));
        QCOMPARE(FilesUnder(paths_.PathMyLogo),
                 QStringList({"A.jpg", "B.jpg", "C.jpg", "def.jpg"}));
        // Deletes B, the middle station.
        const DeleteOutcome outcome = DeleteUserStation(paths_, stations, 1);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QCOMPARE(ReadBytes(StationsFile()),
                 QByteArray("A|http://s/A~A.jpg\r\nC|http://s/C~C.jpg\r\n"));
        QCOMPARE(outcome.stations.size(), size_t(2));
        // Ids are renumbered to match line positions: C moves from id 2 to id 1.
        QCOMPARE(outcome.stations[0], (MyChannelRecord{0, "A", "A.jpg", "http://s/A"}));
        QCOMPARE(outcome.stations[1], (MyChannelRecord{1, "C", "C.jpg", "http://s/C"}));
        // B's logo goes with its line, while the others and the default stay.
        QCOMPARE(FilesUnder(paths_.PathMyLogo), QStringList({"A.jpg", "C.jpg", "def.jpg"}));
        // The returned list equals what a fresh load reads.
        QCOMPARE(Load(), outcome.stations);

        // The default logo is never deleted.
        Add(outcome.stations, "D");
        const DeleteOutcome again = DeleteUserStation(paths_, Load(), 2);
        QVERIFY(again.ok);
        QCOMPARE(ReadBytes(paths_.PathMyLogo + DefaultMyLogo), defaultLogo_);
        QCOMPARE(again.stations.size(), size_t(2));
    }

    void delete_of_a_missing_line_changes_nothing() {
        // A gets its own logo; then the file is emptied without the list knowing, so id 0 has no
        // line any more.
        const std::vector<MyChannelRecord> stations{Add({}, "A", Picture(Qt::blue))};
        WriteBytes(StationsFile(), QByteArray());
        const DeleteOutcome outcome = DeleteUserStation(paths_, stations, 0);
        // The delete fails, hands back the list unchanged and keeps A's logo, because no line was
        // removed.
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.stations, stations);
        QVERIFY(QFile::exists(paths_.PathMyLogo + QStringLiteral("A.jpg")));
    }

    void active_id_follows_data() {
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("after");
        // An active id before the deleted one stays, the deleted one becomes -1, one behind it
        // moves down by one, and -1 stays -1.
        QTest::newRow("before") << 0 << 1 << 0;
        QTest::newRow("the deleted one") << 1 << 1 << -1;
        QTest::newRow("behind") << 2 << 1 << 1;
        QTest::newRow("none") << -1 << 0 << -1;
    }
    void active_id_follows() {
        QFETCH(int, active);
        QFETCH(int, deleted);
        QFETCH(int, after);
        QCOMPARE(ActiveIdAfterDelete(active, deleted), after);
    }

    void clean_names_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("base");
        QTest::newRow("plain") << "Rock FM"
                               << "Rock FM";
        // Separators are dropped, not replaced.
        QTest::newRow("slash") << "AC/DC"
                               << "ACDC";
        QTest::newRow("backslash") << "a\\b"
                                   << "ab";
        // Dropping the slash leaves "..x", which is a plain name.
        QTest::newRow("parent") << "../x"
                                << "..x";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "etcpasswd";
        // A result that would be ".", ".." or empty becomes "logo". For example, "./." loses its
        // slash, leaves "..", and so also becomes "logo".
        QTest::newRow("dot") << "."
                             << "logo";
        QTest::newRow("dot dot") << ".."
                                 << "logo";
        QTest::newRow("slashes only") << "//"
                                      << "logo";
        QTest::newRow("dots around a slash") << "./."
                                             << "logo";
        // C0 controls including tab, DEL, and the C1 control U+009F are all dropped.
        QTest::newRow("controls") << QStringLiteral("a\x01\tb\x7f") + QChar(0x9f) << "ab";
        QTest::newRow("cyrillic") << "Радио"
                                  << "Радио";
        // Blank names are kept as they are; only the entry check rejects empty names.
        QTest::newRow("blanks kept") << "  "
                                     << "  ";
    }
    void clean_names() {
        QFETCH(QString, name);
        QFETCH(QString, base);
        // With 4 as the second argument, 300 ASCII letters are cut to 251 bytes. Adding 4 gives
        // 255, the longest name logo_paths accepts.
        QCOMPARE(CleanLogoBaseName(name, 4), base);
    }

    void long_names_are_cut_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("bytes");
        QTest::newRow("300 ASCII bytes") << QString(300, u'a') << 251;
        // 200 letters of 2 bytes make 400 bytes. They are cut to 125 letters, 250 bytes, because a
        // 126th would reach 252, over 251.
        QTest::newRow("two-byte letters") << QString(200, u'я') << 250;
        // A pair is never halved: 62 pairs are 248 bytes, a 63rd would be 252.
        QTest::newRow("four-byte pairs")
            << QString(QStringLiteral("\U0001F600")).repeated(100) << 248;
    }
    void long_names_are_cut() {
        QFETCH(QString, name);
        QFETCH(int, bytes);
        const QString base = CleanLogoBaseName(name, 4);
        QCOMPARE(base.toUtf8().size(), bytes);
        // The cut always keeps a prefix of the original name.
        QVERIFY(name.startsWith(base));
        // The full file name chosen from the same long name also fits MaxFileNameBytes and is
        // accepted by MyLogoPath.
        const QString file = ChooseLogoFileName(name, {}, -1);
        QVERIFY(file.toUtf8().size() <= MaxFileNameBytes);
        QVERIFY(!MyLogoPath(paths_.PathMyLogo, file).isEmpty());
    }

    void logo_paths_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("plain");
        QTest::newRow("name") << "Rock.jpg" << true;
        QTest::newRow("parent") << "../x" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("newline") << "a\nb.jpg" << false;
        // 255 single-byte letters are accepted and 256 are not, so the limit is counted in bytes.
        QTest::newRow("255 bytes") << QString(255, u'a') << true;
        QTest::newRow("256 bytes") << QString(256, u'a') << false;
    }
    void logo_paths() {
        QFETCH(QString, file);
        QFETCH(bool, plain);
        // An accepted name is joined to the logo folder; any rejected name gives an empty string.
        QCOMPARE(MyLogoPath(paths_.PathMyLogo, file), plain ? paths_.PathMyLogo + file : QString());
    }

    // Stations named to escape the folder: every file lands in the logo folder
    // and nowhere else, and deleting them touches nothing outside it.
    void logos_stay_in_their_folder() {
        // A folder "x" and a file "x.jpg" in the app folder, plus an "x.jpg" at the temporary
        // root, are what names like "../x" could reach.
        QVERIFY(QDir().mkpath(paths_.Pathapp + QStringLiteral("x")));
        WriteBytes(paths_.Pathapp + QStringLiteral("x.jpg"), "outside");
        const QString outside = dir_.path() + QStringLiteral("/x.jpg");
        WriteBytes(outside, "outside");
        // Because the station file exists before `before` is taken, only logos count as new.
        Load(); // creates the station file
        const QStringList before = FilesUnder(dir_.path());
        std::vector<MyChannelRecord> stations;
        for (const QString& name :
             {QStringLiteral("../x"), QStringLiteral("/etc/passwd"), QStringLiteral("a\\b"),
              QStringLiteral("."), QStringLiteral(".."), QString(300, u'n')})
            stations.push_back(Add(stations, name, Picture(Qt::green)));
        // The logo folder relative to the temporary root, used to build the expected file list.
        const QString folder = QDir(dir_.path()).relativeFilePath(paths_.PathMyLogo) + u'/';
        QStringList expected = before;
        for (const MyChannelRecord& s : stations) {
            QVERIFY(!s.img.contains(u'/'));
            expected.append(folder + s.img);
        }
        expected.sort();
        QCOMPARE(FilesUnder(dir_.path()), expected);
        // Deletes from the last id down, reloading each time, so every id passed still names a
        // line.
        for (size_t i = stations.size(); i-- > 0;)
            QVERIFY(DeleteUserStation(paths_, Load(), qint32(i)).ok);
        // Once all are deleted, exactly the original files remain, and the file outside keeps its
        // contents.
        QCOMPARE(FilesUnder(dir_.path()), before);
        QCOMPARE(ReadBytes(outside), QByteArray("outside"));
    }

    // A station file edited by hand may name any path as a logo: the player
    // neither loads nor deletes it.
    void foreign_logo_names_are_not_followed() {
        const QString outside = dir_.path() + QStringLiteral("/victim.jpg");
        QVERIFY(Picture(Qt::red).save(outside, "jpeg"));
        // The image field climbs two folders up to the file outside.
        WriteBytes(StationsFile(), "V|http://v/~../../victim.jpg\r\n");
        const std::vector<MyChannelRecord> stations = Load();
        // Loading that logo gives the default picture, compared by its first pixel.
        QCOMPARE(LoadMyLogo(paths_.PathMyLogo, stations[0].img).pixelColor(0, 0).rgb(),
                 QImage(paths_.PathMyLogo + DefaultMyLogo).pixelColor(0, 0).rgb());
        // The edit starts from the default logo, not the outside path.
        QCOMPARE(OpenEditLogo(paths_.PathMyLogo, stations[0]).oldLogoPath,
                 paths_.PathMyLogo + DefaultMyLogo);
        // Deleting the station leaves the outside file in place.
        QVERIFY(DeleteUserStation(paths_, stations, 0).ok);
        QVERIFY(QFile::exists(outside));
    }

    void same_names_get_distinct_logos() {
        std::vector<MyChannelRecord> stations;
        stations.push_back(Add(stations, "Rock", Picture(Qt::red)));
        stations.push_back(Add(stations, "Rock", Picture(Qt::blue)));
        stations.push_back(Add(stations, "a/b", Picture(Qt::red)));
        stations.push_back(Add(stations, "ab", Picture(Qt::red)));
        // "def" must not overwrite the shared default.
        stations.push_back(Add(stations, "def", Picture(Qt::red)));
        QStringList imgs;
        for (const MyChannelRecord& s : stations)
            imgs.append(s.img);
        // The second "Rock" gets "_2". "a/b" cleans to "ab", so the later "ab" becomes "ab_2", and
        // "def" takes "def_2" because "def.jpg" is the default.
        QCOMPARE(imgs, QStringList({"Rock.jpg", "Rock_2.jpg", "ab.jpg", "ab_2.jpg", "def_2.jpg"}));
        QCOMPARE(ReadBytes(paths_.PathMyLogo + DefaultMyLogo), defaultLogo_);
        // The pixel colours show each "Rock" logo kept its own picture.
        QVERIFY(QImage(paths_.PathMyLogo + "Rock.jpg").pixelColor(5, 5).red() > 200);
        QVERIFY(QImage(paths_.PathMyLogo + "Rock_2.jpg").pixelColor(5, 5).blue() > 200);
        // Deleting one leaves the other's logo.
        QVERIFY(DeleteUserStation(paths_, stations, 0).ok);
        QVERIFY(QFile::exists(paths_.PathMyLogo + QStringLiteral("Rock_2.jpg")));
    }

    void no_picture_gives_the_default() {
        const MyChannelRecord station = Add({}, "Plain");
        QCOMPARE(station.img, QStringLiteral("def.jpg"));
        // No file is saved for a station without a picture.
        QCOMPARE(FilesUnder(paths_.PathMyLogo), QStringList({"def.jpg"}));
    }

    void edit_keeps_or_moves_the_logo() {
        std::vector<MyChannelRecord> stations{Add({}, "Rock", Picture(Qt::red))};
        // Opening the edit gives the station's logo path and its loaded picture.
        const EditLogoStart start = OpenEditLogo(paths_.PathMyLogo, stations[0]);
        QCOMPARE(start.oldLogoPath, paths_.PathMyLogo + QStringLiteral("Rock.jpg"));
        QVERIFY(!start.picture.isNull());

        // Same name: the file is rewritten in place.
        UserStationOutcome same = EditUserStation(paths_, stations, 0, start.oldLogoPath,
                                                  {"Rock", "http://r/2", Picture(Qt::blue)});
        QVERIFY2(same.ok, qPrintable(same.error));
        QCOMPARE(same.station, (MyChannelRecord{0, "Rock", "Rock.jpg", "http://r/2"}));
        QVERIFY(QImage(paths_.PathMyLogo + "Rock.jpg").pixelColor(5, 5).blue() > 200);
        stations[0] = same.station;

        // Renamed: the new file is written, the line rewritten, the old file gone.
        UserStationOutcome renamed = EditUserStation(paths_, stations, 0, start.oldLogoPath,
                                                     {"Jazz", "http://j/", start.picture});
        QVERIFY2(renamed.ok, qPrintable(renamed.error));
        QCOMPARE(renamed.station.img, QStringLiteral("Jazz.jpg"));
        QCOMPARE(ReadBytes(StationsFile()), QByteArray("Jazz|http://j/~Jazz.jpg\r\n"));
        // The old Rock.jpg is gone and only the renamed logo and the default remain.
        QCOMPARE(FilesUnder(paths_.PathMyLogo), QStringList({"Jazz.jpg", "def.jpg"}));
    }

    void edit_of_a_default_logo_keeps_it() {
        std::vector<MyChannelRecord> stations{Add({}, "Plain")};
        const EditLogoStart start = OpenEditLogo(paths_.PathMyLogo, stations[0]);
        QCOMPARE(start.oldLogoPath, paths_.PathMyLogo + DefaultMyLogo);
        // The old logo is the default, so even with a picture the station keeps "def.jpg" and no
        // new logo file appears.
        const UserStationOutcome outcome = EditUserStation(
            paths_, stations, 0, start.oldLogoPath, {"Other", "http://o/", Picture(Qt::red)});
        QVERIFY(outcome.ok);
        QCOMPARE(outcome.station.img, QStringLiteral("def.jpg"));
        QCOMPARE(FilesUnder(paths_.PathMyLogo), QStringList({"def.jpg"}));
        QCOMPARE(ReadBytes(paths_.PathMyLogo + DefaultMyLogo), defaultLogo_);
    }

    void vanished_logo_counts_as_default() {
        std::vector<MyChannelRecord> stations{Add({}, "Gone", Picture(Qt::red))};
        // The logo file is removed without the station knowing.
        QVERIFY(QFile::remove(paths_.PathMyLogo + QStringLiteral("Gone.jpg")));
        const EditLogoStart start = OpenEditLogo(paths_.PathMyLogo, stations[0]);
        // A missing logo falls back to the default path, and a picture is still loaded.
        QCOMPARE(start.oldLogoPath, paths_.PathMyLogo + DefaultMyLogo);
        QVERIFY(!start.picture.isNull());
        // LoadMyLogo falls back the same way, so both pictures have the default's size.
        QCOMPARE(LoadMyLogo(paths_.PathMyLogo, stations[0].img).size(), start.picture.size());
    }

    // When the line cannot be written the old logo stays and the new one goes.
    void failed_edit_keeps_the_old_logo() {
        WriteBytes(StationsFile(), "Rock|http://r/~Rock.jpg\r\n");
        QVERIFY(Picture(Qt::red).save(paths_.PathMyLogo + QStringLiteral("Rock.jpg"), "jpeg"));
        const QByteArray before = ReadBytes(StationsFile());
        const std::vector<MyChannelRecord> stations = Load();
        // The file is ASCII, hence UTF-8; a lone surrogate has no UTF-8 form.
        const UserStationOutcome outcome = EditUserStation(
            paths_, stations, 0, paths_.PathMyLogo + "Rock.jpg",
            {QStringLiteral("Bad") + QChar(0xD800), "http://b/", Picture(Qt::blue)});
        QVERIFY(!outcome.ok);
        // Both the line and the old logo stay, and no logo remains for the rejected name.
        QCOMPARE(ReadBytes(StationsFile()), before);
        QCOMPARE(FilesUnder(paths_.PathMyLogo), QStringList({"Rock.jpg", "def.jpg"}));
    }

    void entry_checks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("check");
        QTest::newRow("good") << "A"
                              << "http://a/" << int(EntryCheck::Ok);
        // A single space counts as a name.
        QTest::newRow("blank name is text") << " "
                                            << "http://a/" << int(EntryCheck::Ok);
        QTest::newRow("empty name") << ""
                                    << "http://a/" << int(EntryCheck::EmptyName);
        // An empty name is reported before an empty address.
        QTest::newRow("empty name before empty url") << ""
                                                     << "" << int(EntryCheck::EmptyName);
        QTest::newRow("bar in name") << "a|b"
                                     << "http://a/" << int(EntryCheck::NameHoldsMark);
        QTest::newRow("tilde in name") << "a~"
                                       << "http://a/" << int(EntryCheck::NameHoldsMark);
        // Marks are allowed in the address, since splitting keeps them there.
        QTest::newRow("marks in url") << "a"
                                      << "http://a/~|" << int(EntryCheck::Ok);
        QTest::newRow("empty url") << "a"
                                   << "" << int(EntryCheck::EmptyUrl);
        // Once line breaks are stripped, the name is empty.
        QTest::newRow("line break only") << "\r\n"
                                         << "http://a/" << int(EntryCheck::EmptyName);
    }
    void entry_checks() {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(int, check);
        // Both fields are stripped of line breaks before the check, as the last row relies on.
        QCOMPARE(int(CheckAddEditEntry(StripLineBreaks(name), StripLineBreaks(url))), check);
    }

    void line_breaks_are_stripped() {
        // CR, LF, U+2028, U+2029 and U+0085 are all removed, not turned into spaces.
        QCOMPARE(StripLineBreaks(QStringLiteral("a\r\nb\nc\rd") + QChar(0x2028) + "e" +
                                 QChar(0x2029) + QChar(0x85)),
                 QStringLiteral("abcde"));
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestUserStations)
#include "test_user_stations.moc"
