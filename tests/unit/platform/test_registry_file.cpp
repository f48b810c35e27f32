#include "platform/RegistryFile.h"
#include "platform/RegistryText.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace wavelux;

Q_DECLARE_METATYPE(wavelux::RegValue)

namespace {

QByteArray Header() {
    return QByteArray(RegistryHeaderLine) + "\n\n" + RegistryKeyLine + "\n";
}

} // namespace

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
    void failuresThrow();
    void defaultPathFollowsXdgConfigHome();
};

void TestRegistryFile::roundTrip_data() {
    QTest::addColumn<RegValue>("value");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("plain string") << RegValue(QStringLiteral("ru")) << QByteArray(R"("v"="ru")");
    QTest::newRow("empty string") << RegValue(QString()) << QByteArray(R"("v"="")");
    QTest::newRow("backslash and quote")
        << RegValue(QStringLiteral(R"(C:\a "b"\)")) << QByteArray(R"("v"="C:\\a \"b\"\\")");
    QTest::newRow("cyrillic utf-8")
        << RegValue(QStringLiteral("Музыка/ё")) << QStringLiteral("\"v\"=\"Музыка/ё\"").toUtf8();
    QTest::newRow("line break as hex(1)")
        << RegValue(QStringLiteral("a\nb")) << QByteArray(R"("v"=hex(1):61,00,0a,00,62,00,00,00)");
    QTest::newRow("lone surrogate as hex(1)")
        << RegValue(QString(QStringLiteral("a") + QChar(char16_t(0xdf62))))
        << QByteArray(R"("v"=hex(1):61,00,62,df,00,00)");
    QTest::newRow("surrogate pair as utf-8")
        << RegValue(QStringLiteral("\U0001F600")) << QByteArray("\"v\"=\"\xF0\x9F\x98\x80\"");
    QTest::newRow("dword 15") << RegValue(quint32(15)) << QByteArray(R"("v"=dword:0000000f)");
    QTest::newRow("dword -31") << RegValue(quint32(-31)) << QByteArray(R"("v"=dword:ffffffe1)");
    QTest::newRow("binary") << RegValue(QByteArray("\x00\x01\xfe\xff", 4))
                            << QByteArray(R"("v"=hex:00,01,fe,ff)");
    QTest::newRow("empty binary") << RegValue(QByteArray()) << QByteArray(R"("v"=hex:)");
}

void TestRegistryFile::roundTrip() {
    QFETCH(RegValue, value);
    QFETCH(QByteArray, line);
    const QByteArray text = SerializeRegistryText({{QStringLiteral("v"), value}});
    QCOMPARE(text, Header() + line + "\n\n");
    const auto parsed = ParseRegistryText(text);
    QCOMPARE(parsed.size(), 1);
    QCOMPARE(parsed[0].first, QStringLiteral("v"));
    QVERIFY(parsed[0].second == value);
}

void TestRegistryFile::escapedName() {
    const QString name = QStringLiteral(R"(a"b\c)");
    const auto parsed = ParseRegistryText(SerializeRegistryText({{name, RegValue(quint32(1))}}));
    QCOMPARE(parsed.size(), 1);
    QCOMPARE(parsed[0].first, name);
}

void TestRegistryFile::zerosEndAText_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("text");
    QTest::newRow("quoted, zeros at the end")
        << QByteArray("\"v\"=\"ru\0\0\"", 10) << QStringLiteral("ru");
    QTest::newRow("quoted, a zero inside")
        << QByteArray("\"v\"=\"a\0b\"", 9) << QString(QStringLiteral("a") + QChar(0) + u'b');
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

void TestRegistryFile::damagedLines_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("no closing quote of name") << QByteArray(R"("bad=dword:00000001)");
    QTest::newRow("no closing quote of text") << QByteArray(R"("bad"="text)");
    QTest::newRow("text after closing quote") << QByteArray(R"("bad"="a"b")");
    QTest::newRow("unknown escape") << QByteArray(R"("bad"="a\nb")");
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
    QCOMPARE(parsed.size(), 2);
    QVERIFY(parsed[0].second == RegValue(QByteArray("\x01\x02\x03\x04")));
    QVERIFY(FindEntry(parsed, QStringLiteral("LANG")) == RegValue(QStringLiteral("en")));
    QVERIFY(!FindEntry(parsed, QStringLiteral("foreign")));
}

void TestRegistryFile::fileOperations() {
    QTemporaryDir dir;
    RegistryFile file(dir.filePath(QStringLiteral("sub/Wavelux/wavelux.reg")));
    QVERIFY(!file.KeyExists());
    QVERIFY(!file.Read(QStringLiteral("version")));

    file.CreateKey();
    QVERIFY(file.KeyExists());
    QVERIFY(!file.Read(QStringLiteral("version")));

    file.Write(QStringLiteral("version"), QStringLiteral("4.0.4"));
    file.Write(QStringLiteral("vvol"), quint32(100));
    file.Write(QStringLiteral("version"), QStringLiteral("4.0.5"));
    QFile raw(file.Path());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QCOMPARE(raw.readAll(), Header() + "\"version\"=\"4.0.5\"\n\"vvol\"=dword:00000064\n\n");
    raw.close();

    // A fresh object sees the same values: nothing is cached.
    RegistryFile again(file.Path());
    QVERIFY(again.Read(QStringLiteral("VVOL")) == RegValue(quint32(100)));

    file.DeleteKey();
    QVERIFY(!QFile::exists(file.Path()));
    QVERIFY(!again.KeyExists());
    file.DeleteKey();
}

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

void TestRegistryFile::failuresThrow() {
    QTemporaryDir dir;
    // The key's path is taken by a folder: it exists but cannot be read or replaced.
    const QString path = dir.filePath(QStringLiteral("wavelux.reg"));
    QVERIFY(QDir().mkpath(path));
    RegistryFile file(path);
    QVERIFY_THROWS_EXCEPTION(SettingsStoreError, file.Write(QStringLiteral("a"), quint32(1)));
    // The folder of the key cannot be made when a file stands in its way.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RegistryFile blocked(dir.filePath(QStringLiteral("blocker/wavelux.reg")));
    QVERIFY_THROWS_EXCEPTION(SettingsStoreError, blocked.CreateKey());
}

void TestRegistryFile::defaultPathFollowsXdgConfigHome() {
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    QCOMPARE(RegistryFile::DefaultPath(), dir.path() + QStringLiteral("/Wavelux/wavelux.reg"));
}

QTEST_GUILESS_MAIN(TestRegistryFile)
#include "test_registry_file.moc"
