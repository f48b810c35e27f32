/*
 * Unit tests for the registry text format and for RegistryFile, the store that keeps the player's
 * settings in a registry-export file. One group of tests sends every value kind through
 * SerializeRegistryText and ParseRegistryText and checks the exact bytes. It also checks that
 * damaged, foreign or differently encoded lines are skipped or decoded without losing the good
 * lines around them. The other group drives RegistryFile on disk: creating, writing and deleting
 * the key file, writing through links, moving unreadable files aside, and seeing changes made by
 * other programs. Header() is the exact prefix every serialized text starts with, so the byte
 * comparisons only spell out the value lines.
 */
#include "HostileFiles.h"
#include "PrivateUser.h"
#include "platform/RegistryFile.h"
#include "platform/RegistryText.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace wavelux;
using namespace wavelux::test;

// Registered so that QTest::addColumn and QFETCH can carry RegValue as row data.
Q_DECLARE_METATYPE(wavelux::RegValue)

namespace {

// The header line, a blank line and the key line, each ended by LF. The roundTrip comparison shows
// that SerializeRegistryText output always starts with exactly these bytes.
QByteArray Header() {
    return QByteArray(RegistryHeaderLine) + "\n\n" + RegistryKeyLine + "\n";
}

// A registry editor's export: UTF-16 after its mark, CR LF line ends.
QByteArray Utf16Export(const QString& text, QStringConverter::Encoding encoding) {
    // WriteBom puts the byte-order mark first. The "foreign" case in unreadableFileIsKeptAside
    // shows that the same text without the mark is not read as a registry export.
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    QString crlf = text;
    // Line ends are widened before encoding, so each one becomes the two UTF-16 units CR and LF.
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return encoder.encode(crlf);
}

// Holds four values of three kinds: two strings (one of them Cyrillic), a dword, and hex data
// wrapped by a trailing backslash onto an indented second line. Both UTF-16 tests expect all four
// back.
const QString kExport = QStringLiteral("Windows Registry Editor Version 5.00\n\n"
                                       "[HKEY_CURRENT_USER\\Software\\Wavelux\\wavelux]\n"
                                       "\"version\"=\"4.0.4\"\n"
                                       "\"lang\"=\"Русский\"\n"
                                       "\"vvol\"=dword:00000040\n"
                                       "\"update\"=hex:00,00,00,00,\\\n  00,00,e5,40\n\n");

} // namespace

// Each *_data slot feeds the test slot of the same name one row at a time. Each test makes its own
// QTemporaryDir, so no file outlives its test.
class TestRegistryFile : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void escapedName();
    void zerosEndAText_data();
    void zerosEndAText();
    void damagedLines_data();
    void damagedLines();
    void tolerantForms();
    void fileOperations();
    void writeKeepsGoodValuesOfDamagedFile();
    void utf16Text_data();
    void utf16Text();
    void utf16FileIsReadAndKept();
    void unreadableFileIsKeptAside_data();
    void unreadableFileIsKeptAside();
    void linkToARegularFileIsFollowed();
    void changesOnDiskAreSeen();
    void failuresThrow();
    void defaultPathFollowsXdgConfigHome();
};

void TestRegistryFile::roundTrip_data() {
    QTest::addColumn<RegValue>("value");
    QTest::addColumn<QByteArray>("line");
    // Each row pairs a value with the single line SerializeRegistryText must emit for one entry
    // named v. The line is then parsed back to the same value.
    QTest::newRow("plain string") << RegValue(QStringLiteral("ru")) << QByteArray(R"("v"="ru")");
    QTest::newRow("empty string") << RegValue(QString()) << QByteArray(R"("v"="")");
    QTest::newRow("backslash and quote")
        << RegValue(QStringLiteral(R"(C:\a "b"\)")) << QByteArray(R"("v"="C:\\a \"b\"\\")");
    QTest::newRow("cyrillic utf-8")
        << RegValue(QStringLiteral("Музыка/ё")) << QStringLiteral("\"v\"=\"Музыка/ё\"").toUtf8();
    // A quoted string cannot hold a line break, so the text goes out as hex(1) UTF-16 with the low
    // byte first: a is 61,00, LF is 0a,00, b is 62,00, then a closing 00,00.
    QTest::newRow("line break as hex(1)")
        << RegValue(QStringLiteral("a\nb")) << QByteArray(R"("v"=hex(1):61,00,0a,00,62,00,00,00)");
    // A lone surrogate has no UTF-8 form, so this is hex(1) again: 61,00 for a, 62,df for 0xdf62
    // low byte first, then the closing 00,00.
    QTest::newRow("lone surrogate as hex(1)")
        << RegValue(QString(QStringLiteral("a") + QChar(char16_t(0xdf62))))
        << QByteArray(R"("v"=hex(1):61,00,62,df,00,00)");
    // A complete surrogate pair is valid text, so it stays quoted as its four UTF-8 bytes.
    QTest::newRow("surrogate pair as utf-8")
        << RegValue(QStringLiteral("\U0001F600")) << QByteArray("\"v\"=\"\xF0\x9F\x98\x80\"");
    QTest::newRow("dword 15") << RegValue(quint32(15)) << QByteArray(R"("v"=dword:0000000f)");
    // quint32(-31) wraps to 2^32 - 31 = 0xffffffe1. A dword is written as eight lowercase hex
    // digits.
    QTest::newRow("dword -31") << RegValue(quint32(-31)) << QByteArray(R"("v"=dword:ffffffe1)");
    QTest::newRow("binary") << RegValue(QByteArray("\x00\x01\xfe\xff", 4))
                            << QByteArray(R"("v"=hex:00,01,fe,ff)");
    // An empty binary keeps its hex type, with nothing after the colon.
    QTest::newRow("empty binary") << RegValue(QByteArray()) << QByteArray(R"("v"=hex:)");
}

void TestRegistryFile::roundTrip() {
    QFETCH(RegValue, value);
    QFETCH(QByteArray, line);
    const QByteArray text = SerializeRegistryText({{QStringLiteral("v"), value}});
    // The whole output is compared: the header, the one line, then a blank line that ends the key.
    QCOMPARE(text, Header() + line + "\n\n");
    const auto parsed = ParseRegistryText(text);
    QCOMPARE(parsed.size(), 1);
    QCOMPARE(parsed[0].first, QStringLiteral("v"));
    // Parsing back must give both the same name and the same value kind and content.
    QVERIFY(parsed[0].second == value);
}

// A name holding a quote and a backslash must survive escaping and unescaping on the name side
// too.
void TestRegistryFile::escapedName() {
    const QString name = QStringLiteral(R"(a"b\c)");
    const auto parsed = ParseRegistryText(SerializeRegistryText({{name, RegValue(quint32(1))}}));
    QCOMPARE(parsed.size(), 1);
    QCOMPARE(parsed[0].first, name);
}

void TestRegistryFile::zerosEndAText_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("text");
    // The explicit length keeps the zero bytes, where a plain C string would stop. Zeros at the
    // end of a text are dropped on reading.
    QTest::newRow("quoted, zeros at the end")
        << QByteArray("\"v\"=\"ru\0\0\"", 10) << QStringLiteral("ru");
    // A zero inside the text is kept, so only trailing zeros end a text.
    QTest::newRow("quoted, a zero inside")
        << QByteArray("\"v\"=\"a\0b\"", 9) << QString(QStringLiteral("a") + QChar(0) + u'b');
    // The text ends with two zero UTF-16 units, and both are dropped, leaving "ru".
    QTest::newRow("hex(1), zeros at the end")
        << QByteArray(R"("v"=hex(1):72,00,75,00,00,00,00,00)") << QStringLiteral("ru");
}

void TestRegistryFile::zerosEndAText() {
    QFETCH(QByteArray, line);
    QFETCH(QString, text);
    const auto parsed = ParseRegistryText(Header() + line + "\n");
    QCOMPARE(parsed.size(), 1);
    QVERIFY(parsed[0].second == RegValue(text));
    // What a write keeps reads back the same.
    QVERIFY(ParseRegistryText(SerializeRegistryText(parsed)) == parsed);
}

// Each row is one bad line. damagedLines places it between two good lines.
void TestRegistryFile::damagedLines_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("no closing quote of name") << QByteArray(R"("bad=dword:00000001)");
    QTest::newRow("no closing quote of text") << QByteArray(R"("bad"="text)");
    QTest::newRow("text after closing quote") << QByteArray(R"("bad"="a"b")");
    QTest::newRow("unknown escape") << QByteArray(R"("bad"="a\nb")");
    // Nine digits are rejected, as are non-hex, empty and signed dwords below.
    QTest::newRow("dword too long") << QByteArray(R"("bad"=dword:000000001)");
    QTest::newRow("dword not hex") << QByteArray(R"("bad"=dword:0000000g)");
    QTest::newRow("dword empty") << QByteArray(R"("bad"=dword:)");
    QTest::newRow("dword signed") << QByteArray(R"("bad"=dword:-1)");
    QTest::newRow("hex byte of three digits") << QByteArray(R"("bad"=hex:001,02)");
    QTest::newRow("hex not hex") << QByteArray(R"("bad"=hex:zz)");
    QTest::newRow("hex(1) odd length") << QByteArray(R"("bad"=hex(1):61,00,62)");
    QTest::newRow("unknown type") << QByteArray(R"("bad"=hex(7):61,00,00,00)");
    QTest::newRow("no equals sign") << QByteArray(R"("bad" dword:00000001)");
    QTest::newRow("empty name") << QByteArray(R"(""=dword:00000001)");
    QTest::newRow("unquoted name") << QByteArray(R"(bad=dword:00000001)");
    QTest::newRow("invalid utf-8") << QByteArray("\"bad\"=\"\xff\xfe\"");
    QTest::newRow("binary garbage") << QByteArray("\x00\x01\x02\"\x9f", 5);
}

// The bad line alone is dropped. The good lines before and after it survive in their order, so one
// damaged line never costs the rest of the file.
void TestRegistryFile::damagedLines() {
    QFETCH(QByteArray, line);
    const QByteArray text =
        Header() + R"("before"=dword:00000002)" + "\n" + line + "\n" + R"("after"="ok")" + "\n";
    const auto parsed = ParseRegistryText(text);
    QCOMPARE(parsed.size(), 2);
    QVERIFY(parsed[0] == RegEntry(QStringLiteral("before"), RegValue(quint32(2))));
    QVERIFY(parsed[1] == RegEntry(QStringLiteral("after"), RegValue(QStringLiteral("ok"))));
}

void TestRegistryFile::tolerantForms() {
    // CR LF line ends, a byte-order mark, wrapped hex data, a missing
    // header, a repeated name (the later one wins, whatever its case), and
    // values of other keys, which are not ours.
    const QByteArray text = "\xEF\xBB\xBF" + QByteArray(RegistryKeyLine) + "\r\n" +
                            "\"bin\"=hex:01,02,\\\r\n  03,04\r\n"
                            "\"Lang\"=\"ru\"\r\n"
                            "\"lang\"=\"en\"\r\n"
                            "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
                            "\"foreign\"=dword:00000001\r\n";
    const auto parsed = ParseRegistryText(text);
    // Only bin and one lang remain. The value under the other key is not counted.
    QCOMPARE(parsed.size(), 2);
    // The wrapped hex data is joined across the backslash and the CR LF into four bytes.
    QVERIFY(parsed[0].second == RegValue(QByteArray("\x01\x02\x03\x04")));
    // FindEntry matches names regardless of case: LANG finds the entry, and the later "en"
    // replaced the earlier "Lang"="ru".
    QVERIFY(FindEntry(parsed, QStringLiteral("LANG")) == RegValue(QStringLiteral("en")));
    QVERIFY(!FindEntry(parsed, QStringLiteral("foreign")));
}

// The path has folders that do not exist yet. Until CreateKey runs there is no key and every read
// is empty.
void TestRegistryFile::fileOperations() {
    QTemporaryDir dir;
    RegistryFile file(dir.filePath(QStringLiteral("sub/Wavelux/wavelux.reg")));
    QVERIFY(!file.KeyExists());
    QVERIFY(!file.Read(QStringLiteral("version")));

    // CreateKey makes the key exist, but it holds no values yet.
    file.CreateKey();
    QVERIFY(file.KeyExists());
    QVERIFY(!file.Read(QStringLiteral("version")));

    file.Write(QStringLiteral("version"), QStringLiteral("4.0.4"));
    file.Write(QStringLiteral("vvol"), quint32(100));
    // Rewriting version replaces it in place: the byte comparison shows it still comes first,
    // before vvol, whose 100 is written as 00000064.
    file.Write(QStringLiteral("version"), QStringLiteral("4.0.5"));
    QFile raw(file.Path());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QCOMPARE(raw.readAll(), Header() + "\"version\"=\"4.0.5\"\n\"vvol\"=dword:00000064\n\n");
    raw.close();

    // A fresh object sees the same values.
    RegistryFile again(file.Path());
    // A second object reading the same path finds the value, and the name lookup ignores case.
    QVERIFY(again.Read(QStringLiteral("VVOL")) == RegValue(quint32(100)));

    // Deleting removes the file, and the other object sees that too. The second DeleteKey has
    // nothing to remove and must pass without throwing.
    file.DeleteKey();
    QVERIFY(!QFile::exists(file.Path()));
    QVERIFY(!again.KeyExists());
    file.DeleteKey();
}

// The file has no header, a garbage line and a dword that cannot be parsed. A Write keeps one1,
// drops one2 and adds one3.
void TestRegistryFile::writeKeepsGoodValuesOfDamagedFile() {
    QTemporaryDir dir;
    RegistryFile file(dir.filePath(QStringLiteral("wavelux.reg")));
    QFile raw(file.Path());
    QVERIFY(raw.open(QIODevice::WriteOnly));
    raw.write("garbage\n\"one1\"=dword:00000007\n\"one2\"=dword:zz\n");
    raw.close();
    file.Write(QStringLiteral("one3"), quint32(3));
    QVERIFY(file.Read(QStringLiteral("one1")) == RegValue(quint32(7)));
    QVERIFY(!file.Read(QStringLiteral("one2")));
    QVERIFY(file.Read(QStringLiteral("one3")) == RegValue(quint32(3)));
}

void TestRegistryFile::utf16Text_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("UTF-16, low byte first") << Utf16Export(kExport, QStringConverter::Utf16LE);
    QTest::newRow("UTF-16, high byte first") << Utf16Export(kExport, QStringConverter::Utf16BE);
}

// The recognised flag must come back true for both byte orders.
void TestRegistryFile::utf16Text() {
    QFETCH(QByteArray, text);
    bool recognised = false;
    const auto parsed = ParseRegistryText(text, &recognised);
    QVERIFY(recognised);
    QCOMPARE(parsed.size(), 4);
    QVERIFY(FindEntry(parsed, QStringLiteral("version")) == RegValue(QStringLiteral("4.0.4")));
    QVERIFY(FindEntry(parsed, QStringLiteral("lang")) == RegValue(QStringLiteral("Русский")));
    QVERIFY(FindEntry(parsed, QStringLiteral("vvol")) == RegValue(quint32(0x40)));
    // The wrapped hex, split across CR LF lines in UTF-16, decodes to eight bytes.
    QVERIFY(FindEntry(parsed, QStringLiteral("update")) ==
            RegValue(QByteArray("\0\0\0\0\0\0\xe5\x40", 8)));
}

void TestRegistryFile::utf16FileIsReadAndKept() {
    // As a registry editor exports it by default: read, its values kept, and
    // written back in the player's own form.
    QTemporaryDir dir;
    RegistryFile file(dir.filePath(QStringLiteral("wavelux.reg")));
    // The file is an export written in UTF-16 with the low byte first, with its byte-order mark.
    QVERIFY(WriteTestFile(file.Path(), Utf16Export(kExport, QStringConverter::Utf16LE)));
    QVERIFY(file.KeyExists());
    QVERIFY(file.Read(QStringLiteral("version")) == RegValue(QStringLiteral("4.0.4")));
    file.Write(QStringLiteral("one1"), quint32(7));
    // An empty KeptAsidePath shows that the UTF-16 file was read and rewritten rather than moved
    // aside.
    QCOMPARE(file.KeptAsidePath(), QString());
    const QByteArray written = ReadTestFile(file.Path());
    // The rewrite uses the player's own form, starting with the header line.
    QVERIFY(written.startsWith(RegistryHeaderLine));
    const auto parsed = ParseRegistryText(written);
    // The count is five: the four exported values plus one1.
    QCOMPARE(parsed.size(), 5);
    QVERIFY(FindEntry(parsed, QStringLiteral("lang")) == RegValue(QStringLiteral("Русский")));
    QVERIFY(FindEntry(parsed, QStringLiteral("one1")) == RegValue(quint32(7)));
}

// Each kind names something at the settings path that must not be read as settings. PlantedFile or
// the branches in unreadableFileIsKeptAside build it.
void TestRegistryFile::unreadableFileIsKeptAside_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a named pipe") << "pipe";
    QTest::newRow("a link to a device that reads zeros") << "device link";
    QTest::newRow("a link that leads nowhere") << "dangling link";
    QTest::newRow("larger than any settings file") << "huge";
    QTest::newRow("not a registry export") << "foreign";
}

void TestRegistryFile::unreadableFileIsKeptAside() {
    // Never read, never written through, never overwritten with defaults: it
    // is moved aside whole before the first write.
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wavelux.reg"));
    // The first side name is the settings path with ".unreadable" added.
    const QString aside = path + QStringLiteral(".unreadable");
    // PlantedFile builds the kinds it knows. The kinds it does not build are made by the branches
    // below.
    const PlantedFile planted(kind, path, dir.path());
    QVERIFY(planted.valid());
    QByteArray content;
    if (kind == "folder") {
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    } else if (kind == "dangling link") {
        QCOMPARE(::symlink("no-such-file", QFile::encodeName(path).constData()), 0);
    } else if (kind == "huge") {
        content = Header() + "\"lang\"=\"en\"\n";
        QVERIFY(WriteTestFile(path, content));
        // The file is resized to one byte past 16 MiB. The readable content stays at its start,
        // where the check after the move looks for it.
        QVERIFY(QFile::resize(path, 16LL * 1024 * 1024 + 1)); // sparse: costs no disk
    } else if (kind == "foreign") {
        // UTF-16 without its mark: no line of it reads as a registry line.
        QStringEncoder encoder(QStringConverter::Utf16LE);
        content = encoder.encode(kExport);
        QVERIFY(WriteTestFile(path, content));
    }
    // The file type is recorded here so the moved-aside entry can be shown to keep it: a folder
    // stays a folder, a link stays a link.
    const mode_t before = ModeOf(path) & S_IFMT;

    QElapsedTimer clock;
    clock.start();
    RegistryFile file(path);
    QVERIFY(!file.KeyExists());
    QVERIFY(!file.Read(QStringLiteral("version")));
    file.Write(QStringLiteral("version"), QStringLiteral("4.0.4"));
    // A pipe with no writer or a device that never ends must not be read through. The two-second
    // bound catches a hang or a long read.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));

    QCOMPARE(file.KeptAsidePath(), aside);
    // The aside entry has the planted type, and a new regular file now stands at the path with the
    // written value.
    QCOMPARE(ModeOf(aside) & S_IFMT, before);
    QVERIFY(S_ISREG(ModeOf(path)));
    QVERIFY(RegistryFile(path).Read(QStringLiteral("version")) ==
            RegValue(QStringLiteral("4.0.4")));
    // Untouched checks that the planted object itself was not altered by the move.
    QVERIFY(planted.Untouched(aside));
    if (kind == "folder")
        QVERIFY(QFileInfo(aside + QStringLiteral("/inside")).isDir());
    if (!content.isEmpty())
        QCOMPARE(ReadTestFile(aside).left(content.size()), content);

    // A second unreadable file later takes the next side name.
    QFile::remove(path);
    // A folder is planted again. The next write moves it to ".unreadable-2" because the first side
    // name is taken.
    QVERIFY(QDir().mkpath(path));
    file.Write(QStringLiteral("version"), QStringLiteral("4.0.4"));
    QCOMPARE(file.KeptAsidePath(), aside + QStringLiteral("-2"));
}

void TestRegistryFile::linkToARegularFileIsFollowed() {
    // A settings file kept elsewhere and linked in: read and written through
    // the link, which stays.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("elsewhere.reg"));
    const QString path = dir.filePath(QStringLiteral("wavelux.reg"));
    QVERIFY(WriteTestFile(target, Header() + "\"lang\"=\"en\"\n"));
    // The target is given 0600 permissions, and the check after the write shows they survive a
    // write through the link.
    QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(::symlink("elsewhere.reg", QFile::encodeName(path).constData()), 0);
    RegistryFile file(path);
    QVERIFY(file.KeyExists());
    QVERIFY(file.Read(QStringLiteral("lang")) == RegValue(QStringLiteral("en")));
    file.Write(QStringLiteral("vvol"), quint32(5));
    // After the write the path is still a symbolic link, not a regular file that replaced it.
    QVERIFY(S_ISLNK(ModeOf(path)));
    QCOMPARE(ReadTestFile(target), Header() + "\"lang\"=\"en\"\n\"vvol\"=dword:00000005\n\n");
    QCOMPARE(ModeOf(target) & 07777, mode_t(0600));
    QCOMPARE(file.KeptAsidePath(), QString());
    // DeleteKey removes the link only; the file it points to stays.
    file.DeleteKey();
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(QFileInfo::exists(target));
}

void TestRegistryFile::changesOnDiskAreSeen() {
    // The file is parsed once, yet what another program writes to it is read.
    QTemporaryDir dir;
    RegistryFile file(dir.filePath(QStringLiteral("wavelux.reg")));
    file.Write(QStringLiteral("lang"), QStringLiteral("ru"));
    QVERIFY(file.Read(QStringLiteral("lang")) == RegValue(QStringLiteral("ru")));
    // Another writer replaces the whole file, and the next Read returns its value.
    QVERIFY(WriteTestFile(file.Path(), Header() + "\"lang\"=\"english\"\n\n"));
    QVERIFY(file.Read(QStringLiteral("lang")) == RegValue(QStringLiteral("english")));
    // A later Write must keep that outside value, not write back the state parsed earlier.
    file.Write(QStringLiteral("vvol"), quint32(1));
    QVERIFY(file.Read(QStringLiteral("lang")) == RegValue(QStringLiteral("english")));
}

// A regular file named blocker means the folder blocker/ cannot be made, so CreateKey throws
// SettingsStoreError.
void TestRegistryFile::failuresThrow() {
    QTemporaryDir dir;
    // The folder of the key cannot be made when a file stands in its way.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RegistryFile blocked(dir.filePath(QStringLiteral("blocker/wavelux.reg")));
    QVERIFY_THROWS_EXCEPTION(SettingsStoreError, blocked.CreateKey());
}

// DefaultPath is $XDG_CONFIG_HOME followed by /Wavelux/wavelux.reg.
void TestRegistryFile::defaultPathFollowsXdgConfigHome() {
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    QCOMPARE(RegistryFile::DefaultPath(), dir.path() + QStringLiteral("/Wavelux/wavelux.reg"));
}

// A main without a GUI application, because these tests need only files and text.
QTEST_GUILESS_MAIN(TestRegistryFile)
#include "test_registry_file.moc"
