// The Facebook share address of the settings window's About page.
#include "logic/links/ShareAddress.h"

#include <QTest>
#include <QUrlQuery>

using namespace wavelux;

class ShareAddressTest : public QObject {
    Q_OBJECT

private slots:
    void formEncoding() {
        // Form encoding: a space becomes '+', while '|', '+' and '&' become upper-case percent
        // escapes.
        QCOMPARE(FormEncode(QStringLiteral("a b|c+d&e")), QByteArray("a+b%7Cc%2Bd%26e"));
        // Non-ASCII text is encoded as its UTF-8 bytes, one percent escape each.
        QCOMPARE(FormEncode(QStringLiteral("Радио")), QByteArray("%D0%A0%D0%B0%D0%B4%D0%B8%D0%BE"));
    }

    void facebookShare() {
        const QString title = QStringLiteral(
            "Программа для прослушивания интернет радио на компьютере | Радио онлайн");
        const QString address =
            FacebookShareAddress(QStringLiteral("https://www.facebook.example"),
                                 QStringLiteral("http://site.example/player?x=1&y=2"), title);
        // The page address goes into u fully form-encoded, so its own ?, & and = cannot split the
        // outer query.
        QVERIFY(address.startsWith(
            QStringLiteral("https://www.facebook.example/sharer/sharer.php?src=pluso&u="
                           "http%3A%2F%2Fsite.example%2Fplayer%3Fx%3D1%26y%3D2&t=")));
        // " | " in the title becomes "+%7C+".
        QVERIFY(address.contains(QStringLiteral("+%7C+")));
        QVERIFY(!address.contains(u' '));
        // The keys in their order, and the values that come back out.
        const QUrlQuery query(QUrl(address, QUrl::StrictMode));
        const auto items = query.queryItems(QUrl::FullyDecoded);
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].first, QStringLiteral("src"));
        QCOMPARE(items[1].second, QStringLiteral("http://site.example/player?x=1&y=2"));
        // QUrlQuery leaves '+' as it is when decoding, so spaces are put back by hand before
        // comparing.
        QCOMPARE(QString(items[2].second).replace(u'+', u' '), title);
        // An empty share host or an empty page address gives an empty result.
        QVERIFY(FacebookShareAddress(QString(), QStringLiteral("http://p"), title).isEmpty());
        QVERIFY(FacebookShareAddress(QStringLiteral("https://f"), QString(), title).isEmpty());
    }
};

QTEST_GUILESS_MAIN(ShareAddressTest)
#include "test_share_address.moc"
