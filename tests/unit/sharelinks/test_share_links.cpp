// The six share pages of the share strip, byte for byte.
#include "logic/links/ShareLinks.h"

#include <QTest>

using namespace wavelux;

namespace {

// The share text, escaped by hand: its UTF-8 bytes, "|" as %7C and the blanks
// as given.
QByteArray EscapedText(const char* blank) {
    // The expected text is escaped here by hand, so the expected addresses do not depend on the
    // escaping inside ShareLinkAddress.
    const QByteArray text = QByteArray(ShareText);
    QByteArray out;
    for (unsigned char c : text) {
        if (c == ' ')
            out += blank;
        else if (c >= 0x80 || c == '|')
            out += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        else
            out += char(c);
    }
    return out;
}

} // namespace

class ShareLinksTest : public QObject {
    Q_OBJECT

private slots:
    void addresses_data() {
        QTest::addColumn<int>("service");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QByteArray>("expected");
        // The page address is escaped in full (":" as %3A, "/" as %2F) for every service except
        // mail, whose row carries it unescaped.
        const QByteArray page = "http%3A%2F%2Fsite.example%2Fplayer";
        // Facebook escapes blanks as "+", while VK and Twitter use "%20", so each row passes its
        // own blank form to EscapedText.
        QTest::newRow("facebook") << int(ShareService::Facebook) << "https://fb.example"
                                  << "https://fb.example/sharer/sharer.php?src=pluso&u=" + page +
                                         "&t=" + EscapedText("+");
        QTest::newRow("google") << int(ShareService::Google) << "https://plus.example"
                                << "https://plus.example/share?url=" + page + "&hl=ru";
        QTest::newRow("vk") << int(ShareService::Vk) << "https://vk.example"
                            << "https://vk.example/share.php?url=" + page +
                                   "&title=" + EscapedText("%20") + "&description=&image=";
        QTest::newRow("odnoklassniki") << int(ShareService::Odnoklassniki) << "https://ok.example"
                                       << "https://ok.example/dk?st.cmd=addShare&st._surl=" + page;
        QTest::newRow("twitter") << int(ShareService::Twitter) << "https://tw.example"
                                 << "https://tw.example/intent/tweet?url=" + page +
                                        "&text=" + EscapedText("%20");
        QTest::newRow("mail") << int(ShareService::Mail) << "https://mail.example"
                              << QByteArray("https://mail.example/share?share_url="
                                            "http://site.example/player&connect=1");
    }

    void addresses() {
        QFETCH(int, service);
        QFETCH(QString, base);
        QFETCH(QByteArray, expected);
        // Every row passes the same page address, so the expected values differ only by service
        // and base.
        const QString address = ShareLinkAddress(ShareService(service), base,
                                                 QStringLiteral("http://site.example/player"));
        // toLatin1 compares bytes, and the expected address is pure ASCII, so any letter left
        // unescaped would differ.
        QCOMPARE(address.toLatin1(), expected);
        // For every service, an empty base or an empty page address must give an empty address.
        QVERIFY(ShareLinkAddress(ShareService(service), QString(), "http://p").isEmpty());
        QVERIFY(ShareLinkAddress(ShareService(service), base, QString()).isEmpty());
    }

    void escapedTextHasNoBlanksAndUpperCaseDigits() {
        const QString vk = ShareLinkAddress(ShareService::Vk, "https://vk", "http://p");
        QVERIFY(!vk.contains(u' '));
        // The " | " in the share text escapes to %20%7C%20 on the VK page.
        QVERIFY(vk.contains(QStringLiteral("%20%7C%20")));
        QVERIFY(vk.contains(QStringLiteral("%D0%9F"))); // the capital Pe
    }
};

QTEST_GUILESS_MAIN(ShareLinksTest)
#include "test_share_links.moc"
