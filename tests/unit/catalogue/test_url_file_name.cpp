// The cache file name of a logo address.
#include "logic/catalogue/UrlFileName.h"

#include <QTest>

using namespace wavelux;

class TestUrlFileName : public QObject {
    Q_OBJECT

private slots:
    void names_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        // The name is the text after the last slash, query included. Without a slash it is the
        // whole text, and a bare host yields the host.
        QTest::newRow("plain") << "http://x.test/logos/a.png"
                               << "a.png";
        QTest::newRow("query kept") << "http://x.test/a.png?v=2"
                                    << "a.png?v=2";
        QTest::newRow("no slash") << "logo.jpg"
                                  << "logo.jpg";
        QTest::newRow("host only") << "http://x.test"
                                   << "x.test";
        // A trailing slash, an empty address, "." and ".." all give an empty name, yet "..."
        // counts as an ordinary name.
        QTest::newRow("ends in slash") << "http://x.test/logos/"
                                       << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("dot") << "http://x.test/."
                             << "";
        QTest::newRow("dot dot") << "http://x.test/.."
                                 << "";
        QTest::newRow("three dots are a name") << "http://x.test/..."
                                               << "...";
        // A backslash anywhere in the last part, or any control character (newline, NUL, DEL 0x7f,
        // C1 0x85), empties the result.
        QTest::newRow("backslash") << "http://x.test/a\\..\\b.png"
                                   << "";
        QTest::newRow("newline") << "http://x.test/a\nb.png"
                                 << "";
        QTest::newRow("nul") << QStringLiteral("http://x.test/a") + QChar(0) + "b"
                             << "";
        QTest::newRow("delete char") << QStringLiteral("http://x.test/a\x7f") << "";
        QTest::newRow("C1 control") << QStringLiteral("http://x.test/a") + QChar(0x85) << "";
        QTest::newRow("cyrillic") << "http://x.test/лого.png"
                                  << "лого.png";
        // The limit is 255 bytes of UTF-8. Here 251 + 4 = 255 bytes passes, 252 + 4 = 256 fails,
        // and 128 copies of U+0436 at two bytes each also make 256.
        QTest::newRow("255 bytes")
            << "http://x.test/" + QString(251, 'a') + ".png" << QString(251, 'a') + ".png";
        QTest::newRow("256 bytes") << "http://x.test/" + QString(252, 'a') + ".png"
                                   << "";
        QTest::newRow("256 bytes in UTF-8") << "http://x.test/" + QString(128, QChar(0x0436)) << "";
    }

    void names() {
        QFETCH(QString, url);
        QFETCH(QString, name);
        // Every rejected case expects an empty string, never a shortened or cleaned name.
        QCOMPARE(UrlFileName(url), name);
    }
};

QTEST_GUILESS_MAIN(TestUrlFileName)
#include "test_url_file_name.moc"
