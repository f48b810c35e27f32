// The password-protected archive: both schemes, wrong passwords, damage, first entry only.
#include "CatalogueFixtures.h"
#include "logic/catalogue/CatalogueArchive.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace wavelux;
using namespace wavelux::test;

Q_DECLARE_METATYPE(wavelux::test::ZipKind)

namespace {

// The password every archive in these tests is made with.
const QByteArray kPassword = "1234567";

// Builds n numbered lines of repeated text, so the entry is large and compressible but no two
// lines are equal.
QByteArray Payload(int n) {
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += "<entry n=\"" + QByteArray::number(i) + "\">some repeated catalogue text</entry>\n";
    return b;
}

} // namespace

// Every slot and row share one temporary directory, so files made in it persist from row to row
// until the test object is destroyed.
class TestCatalogueArchive : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString path(const char* name) { return dir.filePath(QLatin1String(name)); }

private slots:
    void schemes_data() {
        QTest::addColumn<ZipKind>("kind");
        QTest::newRow("traditional") << ZipKind::Traditional;
        QTest::newRow("aes-256") << ZipKind::Aes256;
    }

    void schemes() {
        QFETCH(ZipKind, kind);
        const QString zip = path("s.zip");
        const QByteArray payload = Payload(2000);
        QVERIFY(MakeZip(zip, {{"list.xml", payload}}, kPassword, kind));
        // The first entry must come back byte for byte under both encryption schemes.
        QCOMPARE(CatalogueArchive(zip, kPassword).firstEntry(), payload);
    }

    void wrongPassword_data() {
        QTest::addColumn<ZipKind>("kind");
        QTest::addColumn<QByteArray>("password");
        for (const auto& [name, kind] :
             {std::pair{"traditional", ZipKind::Traditional}, std::pair{"aes", ZipKind::Aes256}}) {
            // Many passwords: with the traditional scheme about one in 256 passes
            // the header check and must fail while reading.
            for (int i = 0; i < 40; ++i)
                QTest::addRow("%s %d", name, i) << kind << QByteArray::number(7654321 + i * 1111);
            QTest::addRow("%s empty", name) << kind << QByteArray();
        }
    }

    void wrongPassword() {
        QFETCH(ZipKind, kind);
        QFETCH(QByteArray, password);
        const QString zip = path(kind == ZipKind::Aes256 ? "wa.zip" : "wt.zip");
        // The archive for each scheme is made on that scheme's first row and reused by the rows
        // after it.
        if (!QFile::exists(zip))
            QVERIFY(MakeZip(zip, {{"list.xml", Payload(500)}}, kPassword, kind));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, CatalogueArchive(zip, password).firstEntry());
    }

    void firstEntryInArchiveOrder() {
        const QString zip = path("two.zip");
        // The names sort opposite to the storage order, so only archive order yields <first/>.
        QVERIFY(
            MakeZip(zip, {{"b-second.xml", "<first/>"}, {"a-first.xml", "<second/>"}}, kPassword));
        QCOMPARE(CatalogueArchive(zip, kPassword).firstEntry(), QByteArray("<first/>"));
    }

    void damaged_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("not a zip") << QByteArray("<catalogue/>");
        QTest::newRow("empty archive") << QByteArray("PK\x05\x06" + QByteArray(18, '\0'));
    }

    void damaged() {
        QFETCH(QByteArray, bytes);
        const QString zip = path("d.zip");
        QFile f(zip);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        // Every damaged file must throw a runtime_error rather than return an empty entry.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, CatalogueArchive(zip, kPassword).firstEntry());
    }

    // Runs once for each scheme, reusing the rows of schemes.
    void corruptedData_data() { schemes_data(); }

    // Damage inside the encrypted data must not pass, whatever the scheme checks.
    void corruptedData() {
        QFETCH(ZipKind, kind);
        const QString zip = path("c.zip");
        QVERIFY(MakeZip(zip, {{"list.xml", Payload(2000)}}, kPassword, kind));
        QFile f(zip);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // XOR with 0x5a changes each of the 60 bytes from offset 200 onward.
        for (int i = 200; i < 260; ++i)
            bytes[i] = char(bytes[i] ^ 0x5a);
        f.seek(0);
        f.write(bytes);
        f.close();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, CatalogueArchive(zip, kPassword).firstEntry());
    }

    void missingFile() {
        // A missing file is expected to throw already in the constructor, before any entry is
        // read.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, CatalogueArchive(path("none.zip"), kPassword));
    }

    void entryCap() {
        const QString zip = path("cap.zip");
        const QByteArray payload = Payload(3000);
        QVERIFY(MakeZip(zip, {{"list.xml", payload}}, kPassword));
        const CatalogueArchive archive(zip, kPassword);
        // The size limit is inclusive: one byte under the payload's size throws, while the exact
        // size passes.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, archive.firstEntry(payload.size() - 1));
        QCOMPARE(archive.firstEntry(payload.size()), payload);
    }
};

QTEST_GUILESS_MAIN(TestCatalogueArchive)
#include "test_catalogue_archive.moc"
