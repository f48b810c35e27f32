// The favourites key and the favourites file.
#include "HostileFiles.h"
#include "logic/LineFile.h"
#include "logic/favorites/FavoriteKey.h"
#include "logic/favorites/FavoritesFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace wavelux;
using namespace wavelux::test;

namespace {

// Gives "<missing>" when the file cannot be opened, so an absent file never compares equal to an
// existing empty one.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Truncates first, so whatever the path held before is replaced by exactly these bytes; the count
// written must equal the size.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A station record with only what the favourites read.
StationRecord Row(qint32 id, const QByteArray& med) {
    StationRecord row;
    row.id = id;
    row.med = med;
    return row;
}

} // namespace

// Each case works on the favourites file inside pathapp_; cases with a mark column run once on a
// plain file and once with a UTF-8 byte order mark in front.
class TestFavorites : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Folder of the current case, set by init(): a subfolder of dir_ named after the data row tag,
    // or after the function when it has no data, ending in '/'.
    QString pathapp_;

    // Keys are digits only, so toLatin1() in the cases below turns them into the file's bytes
    // unchanged.
    QString KeyOf(const char* med) { return EncodeFavoriteKey(QByteArray(med)); }

private slots:
    // Runs before every case, each data row included; mkpath makes the folder but no favourites
    // file.
    void init() {
        pathapp_ = dir_.path() + QStringLiteral("/%1/").arg(QTest::currentDataTag()
                                                                ? QTest::currentDataTag()
                                                                : QTest::currentTestFunction());
        QDir().mkpath(pathapp_);
    }

    void keys_data() {
        QTest::addColumn<QString>("med");
        QTest::addColumn<QString>("key");
        // An empty or one-character address has no characters left once the last is dropped, so
        // both give the empty key.
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("one character") << "h"
                                       << "";
        // In every row each number is the character's UTF-16 code plus 1073741824: 'a' is 97, so
        // "ab" gives 1073741921 for 'a' and nothing for the last character 'b'.
        QTest::newRow("two characters") << "ab"
                                        << "1073741921";
        QTest::newRow("last character left out") << "abc"
                                                 << "10737419211073741922";
        QTest::newRow("address") << "http://s/1"
                                 << "1073741928107374194010737419401073741936"
                                    "1073741882107374187110737418711073741939"
                                    "1073741871";
        QTest::newRow("control and space") << QStringLiteral("\x01 x") << "10737418251073741856";
        // 'я' is code 1103, giving 1073742927; 'z' is last and gives nothing.
        QTest::newRow("cyrillic") << QStringLiteral("яz") << "1073742927";
        // Code 65535 gives 1073807359, still ten digits.
        QTest::newRow("highest BMP code") << QStringLiteral("\uffffz") << "1073807359";
        // Each half of a pair is a number of its own.
        QTest::newRow("surrogate pair") << QStringLiteral("\U0001F600z") << "10737971811073798656";
    }
    void keys() {
        QFETCH(QString, med);
        QFETCH(QString, key);
        QCOMPARE(EncodeFavoriteKey(med), key);
        // The byte-array form decodes UTF-8 first: 'я' is two UTF-8 bytes yet yields one number,
        // the same key as the QString.
        QCOMPARE(EncodeFavoriteKey(med.toUtf8()), key);
    }

    // Numbers of varying length would let "\x01\x0c" and "\x0b\x02" both give
    // "112"; at ten digits each the two keys differ.
    void keys_never_collide_by_concatenation() {
        const QString a = QStringLiteral("\x01\x0c!");
        const QString b = QStringLiteral("\x0b\x02!");
        QVERIFY(EncodeFavoriteKey(a) != EncodeFavoriteKey(b));
        for (const QString& med : {a, b, QStringLiteral("\uffff\uffff!")}) {
            const QString key = EncodeFavoriteKey(med);
            // Three characters, the last dropped, give 20 digits; code 65535 is the largest one
            // unit can hold, so ten digits fit every code.
            QCOMPARE(key.size(), 10 * (med.size() - 1));
            // No number is negative, so no sign ever enters a key.
            QVERIFY(!key.contains(u'-'));
        }
    }

    void missing_file_and_folder_are_created() {
        const QString pathapp = pathapp_ + QStringLiteral("not/yet/");
        // Reading a folder that does not exist yet returns no keys and leaves an empty file
        // behind: the next check gets no "<missing>" marker.
        QCOMPARE(ReadFavoriteKeys(pathapp), QStringList());
        QCOMPARE(ReadBytes(FavoritesFilePath(pathapp)), QByteArray());
        QVERIFY(StoreFavoriteKey(pathapp, "ab"));
        // A stored key is written as one line ending in CR LF.
        QCOMPARE(ReadBytes(FavoritesFilePath(pathapp)), QByteArray("1073741921\r\n"));
    }

    void store_appends_and_keeps_the_rest_data() {
        QTest::addColumn<QByteArray>("mark");
        QTest::newRow("without mark") << QByteArray();
        QTest::newRow("utf-8 mark") << QByteArray("\xEF\xBB\xBF");
    }
    void store_appends_and_keeps_the_rest() {
        QFETCH(QByteArray, mark);
        // The file already holds a line that is no key and an empty line; both must survive byte
        // for byte, mark included.
        const QByteArray before = mark + "not a key\r\n\r\n" + KeyOf("xy").toLatin1() + "\r\n";
        WriteBytes(FavoritesFilePath(pathapp_), before);
        QVERIFY(StoreFavoriteKey(pathapp_, "ab"));
        // Storing appends after the last line and rewrites nothing before it.
        const QByteArray after = before + "1073741921\r\n";
        QCOMPARE(ReadBytes(FavoritesFilePath(pathapp_)), after);
        // The same key again (even from another last character) changes nothing.
        QVERIFY(!StoreFavoriteKey(pathapp_, "aZ"));
        QCOMPARE(ReadBytes(FavoritesFilePath(pathapp_)), after);
        QVERIFY(IsFavoriteKey(pathapp_, QStringLiteral("1073741921")));
        // Matching compares whole lines: a prefix of a stored key is not a favourite.
        QVERIFY(!IsFavoriteKey(pathapp_, QStringLiteral("107374192")));
    }

    void remove_deletes_only_the_first_equal_line_data() {
        QTest::addColumn<QByteArray>("mark");
        QTest::newRow("without mark") << QByteArray();
        QTest::newRow("utf-8 mark") << QByteArray("\xEF\xBB\xBF");
    }
    void remove_deletes_only_the_first_equal_line() {
        QFETCH(QByteArray, mark);
        const QByteArray ab = KeyOf("ab").toLatin1();
        const QByteArray xy = KeyOf("xy").toLatin1();
        WriteBytes(FavoritesFilePath(pathapp_),
                   mark + ab + "\r\nunknown\r\n" + xy + "\r\n" + ab + "\r\n");
        // Only the first of the two equal lines goes; the unknown line and the order of the rest
        // stay.
        QVERIFY(RemoveFavoriteKey(pathapp_, "ab"));
        QCOMPARE(ReadBytes(FavoritesFilePath(pathapp_)),
                 mark + "unknown\r\n" + xy + "\r\n" + ab + "\r\n");
        // A second call takes the remaining duplicate.
        QVERIFY(RemoveFavoriteKey(pathapp_, "ab"));
        QCOMPARE(ReadBytes(FavoritesFilePath(pathapp_)), mark + "unknown\r\n" + xy + "\r\n");
        // With no equal line left the call returns false and the bytes stay as they were.
        QVERIFY(!RemoveFavoriteKey(pathapp_, "ab"));
        QCOMPARE(ReadBytes(FavoritesFilePath(pathapp_)), mark + "unknown\r\n" + xy + "\r\n");
    }

    // A file written by another editor: LF line ends, no break after the last
    // line. It is read line by line and written back with CR LF everywhere.
    void other_line_ends_are_read() {
        WriteBytes(FavoritesFilePath(pathapp_), "1\n1073741874\r3");
        // LF, a lone CR and the end of the file each end a line.
        QCOMPARE(ReadFavoriteKeys(pathapp_), QStringList({"1", "1073741874", "3"}));
        // "2!" drops '!' and '2' is 50, so its key 1073741874 matches the middle line.
        QVERIFY(RemoveFavoriteKey(pathapp_, "2!"));
        // Writing back puts CR LF after every line, the last one included.
        QCOMPARE(ReadBytes(FavoritesFilePath(pathapp_)), QByteArray("1\r\n3\r\n"));
    }

    void utf16_file_keeps_its_encoding() {
        const QString text = QStringLiteral("x\r\n");
        // FF FE marks little-endian UTF-16; the text follows as raw 16-bit units.
        QByteArray bytes("\xFF\xFE");
        bytes += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        WriteBytes(FavoritesFilePath(pathapp_), bytes);
        // The new key has to be written in UTF-16 as well, after the existing text.
        QVERIFY(StoreFavoriteKey(pathapp_, "ab"));
        const QString added = QStringLiteral("1073741921\r\n");
        bytes += QByteArray(reinterpret_cast<const char*>(added.utf16()), added.size() * 2);
        QCOMPARE(ReadBytes(FavoritesFilePath(pathapp_)), bytes);
    }

    void unreadable_file_raises() {
        // A folder in place of the favourites file makes it unopenable; each call must throw
        // rather than return empty or false.
        QVERIFY(QDir().mkpath(FavoritesFilePath(pathapp_)));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ReadFavoriteKeys(pathapp_));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, StoreFavoriteKey(pathapp_, "ab"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, IsFavoriteKey(pathapp_, QString()));
    }

    // Byte 0x98 has no character in Windows-1251: its line matches nothing,
    // and the rest are read and written as they were, that line included.
    void undecodable_byte_costs_only_its_line_data() {
        QTest::addColumn<QByteArray>("mark");
        QTest::newRow("8-bit file") << QByteArray();
        QTest::newRow("after a UTF-8 mark") << QByteArray("\xEF\xBB\xBF");
    }
    void undecodable_byte_costs_only_its_line() {
        QFETCH(QByteArray, mark);
        const QByteArray ab = KeyOf("ab").toLatin1();
        // The literal is split after \x98 so that 3 and 4 are not read as further hex digits of
        // that escape.
        const QByteArray before =
            mark + ab + "\r\n12\x98" + "34\r\n" + KeyOf("xy").toLatin1() + "\r\n";
        WriteBytes(FavoritesFilePath(pathapp_), before);
        const QStringList keys = ReadFavoriteKeys(pathapp_);
        // The line with 0x98 still takes its place as keys[1], so the keys around it keep their
        // positions.
        QCOMPARE(keys.size(), 3);
        QCOMPARE(keys[0], KeyOf("ab"));
        QCOMPARE(keys[2], KeyOf("xy"));
        // Only rows 0 and 2 match a line; row 1 matches none.
        QCOMPARE(FavoriteRows(keys, {Row(0, "ab"), Row(1, "1234"), Row(2, "xy")}),
                 std::vector<qint32>({0, 2}));
        QVERIFY(StoreFavoriteKey(pathapp_, "st"));
        // Appending leaves every earlier byte as it was, 0x98 and mark included.
        QCOMPARE(ReadBytes(FavoritesFilePath(pathapp_)), before + KeyOf("st").toLatin1() + "\r\n");
        QVERIFY(RemoveFavoriteKey(pathapp_, "ab"));
        // Removing rewrites the file, yet the undecodable line comes out with its original bytes.
        QCOMPARE(ReadBytes(FavoritesFilePath(pathapp_)), mark + "12\x98" + "34\r\n" +
                                                             KeyOf("xy").toLatin1() + "\r\n" +
                                                             KeyOf("st").toLatin1() + "\r\n");
    }

    // Whatever is not a regular file is neither read nor replaced, at once.
    void not_a_regular_file_is_left_alone_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a named pipe") << "pipe";
        QTest::newRow("a link to a device that reads zeros") << "device link";
        QTest::newRow("larger than any favourites file") << "huge";
    }
    void not_a_regular_file_is_left_alone() {
        QFETCH(QString, kind);
        const QString path = FavoritesFilePath(pathapp_);
        // The kind column names what is planted at the favourites path; valid() is checked before
        // the calls and Untouched() after them.
        const PlantedFile planted(kind, path, dir_.path());
        QVERIFY(planted.valid());
        // For "huge" the case fills the file itself and grows it to one byte past
        // MaxLineFileBytes, so size alone must lead to refusal.
        if (kind == "huge") {
            WriteBytes(path, "1\r\n");
            QVERIFY(QFile::resize(path, MaxLineFileBytes + 1));
        }
        // Taken before the calls to compare with the mode after them.
        const mode_t before = ModeOf(path);
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ReadFavoriteKeys(pathapp_));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, StoreFavoriteKey(pathapp_, "ab"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, RemoveFavoriteKey(pathapp_, "ab"));
        // All three calls together must end within two seconds: opening a named pipe for reading
        // with no writer blocks, and a device that reads zeros never reaches end of file.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(ModeOf(path), before);
        // QDir::System also lists pipes, devices and broken links; the folder must hold only the
        // favourites file, so no temporary or replacement file is left.
        QCOMPARE(QDir(pathapp_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList{"izbrannoe.txt"});
        QVERIFY(planted.Untouched());
    }

    // A favourites file kept elsewhere and linked in: read and written
    // through the link, which stays, with the file's permissions.
    void link_to_a_regular_file_is_followed() {
        const QString target = dir_.filePath(QStringLiteral("kept-elsewhere.txt"));
        WriteBytes(target, KeyOf("xy").toLatin1() + "\r\n");
        // Owner read and write only, 0600, to see that writing through the link keeps them.
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const QString path = FavoritesFilePath(pathapp_);
        // symlink() returns 0 on success.
        QCOMPARE(
            ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()),
            0);
        QCOMPARE(ReadFavoriteKeys(pathapp_), QStringList{KeyOf("xy")});
        // Storing writes into the target rather than putting a regular file where the link was.
        QVERIFY(StoreFavoriteKey(pathapp_, "ab"));
        // S_ISLNK holds, so ModeOf reports the link itself and the link is still there after the
        // write.
        QVERIFY(S_ISLNK(ModeOf(path)));
        QCOMPARE(ReadBytes(target),
                 KeyOf("xy").toLatin1() + "\r\n" + KeyOf("ab").toLatin1() + "\r\n");
        // Masked to the permission bits, which are still 0600.
        QCOMPARE(ModeOf(target) & 07777, mode_t(0600));
        QCOMPARE(QDir(pathapp_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList{"izbrannoe.txt"});
    }

    void rows_in_catalogue_order() {
        const std::vector<StationRecord> rows{Row(0, "http://a/1"), Row(1, "http://b/1"),
                                              Row(2, "http://a/2"), Row(3, "http://c/1"),
                                              Row(4, "h"),          Row(5, "")};
        // File order differs from catalogue order; a line repeats; one line
        // fits rows 0 and 2 (last character differs); "x" fits nothing.
        const QStringList file{KeyOf("http://c/1"), QStringLiteral("x"), KeyOf("http://a/9"),
                               KeyOf("http://c/1")};
        // Ids come out in catalogue order and once each, although the file lists row 3's key first
        // and twice.
        QCOMPARE(FavoriteRows(file, rows), std::vector<qint32>({0, 2, 3}));
        // The empty key of a short address matches an empty line only.
        QCOMPARE(FavoriteRows({QString()}, rows), std::vector<qint32>({4, 5}));
        // No lines, no rows.
        QCOMPARE(FavoriteRows({}, rows), std::vector<qint32>());
    }
};

// QTEST_GUILESS_MAIN supplies a main() that runs the slots under a QCoreApplication.
QTEST_GUILESS_MAIN(TestFavorites)
#include "test_favorites.moc"
