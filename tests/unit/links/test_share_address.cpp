// The values behind two settings-window controls: the buffer slider's steps
// and the Facebook share address of the About page.
#include "logic/BufferSteps.h"
#include "logic/links/ShareAddress.h"

#include <QTest>
#include <QUrlQuery>

using namespace wavelux;

class SettingsLinksTest : public QObject {
    Q_OBJECT

private slots:
    void bufferSteps_data() {
        QTest::addColumn<double>("slider");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("label");
        QTest::newRow("1") << 1.0 << 5 << "05";
        QTest::newRow("2") << 2.0 << 15 << "15";
        QTest::newRow("3") << 3.0 << 30 << "30";
        QTest::newRow("4") << 4.0 << 45 << "45";
        QTest::newRow("5") << 5.0 << 64 << "64";
        QTest::newRow("2.5 to the even 2") << 2.5 << 15 << "15";
        QTest::newRow("3.5 to the even 4") << 3.5 << 45 << "45";
        QTest::newRow("below the range") << 0.2 << 5 << "05";
        QTest::newRow("above the range") << 7.0 << 5 << "05";
    }

    void bufferSteps() {
        QFETCH(double, slider);
        QFETCH(int, seconds);
        QFETCH(QString, label);
        const BufferStep step = BufferStepFor(slider);
        QCOMPARE(step.seconds, seconds);
        QCOMPARE(QString::fromLatin1(step.label), label);
    }

    void formEncoding() {
        QCOMPARE(FormEncode(QStringLiteral("a b|c+d&e")), QByteArray("a+b%7Cc%2Bd%26e"));
        QCOMPARE(FormEncode(QStringLiteral("Радио")), QByteArray("%D0%A0%D0%B0%D0%B4%D0%B8%D0%BE"));
    }

    void facebookShare() {
        const QString title = QStringLiteral(
            "Программа для прослушивания интернет радио на компьютере | Радио онлайн");
        const QString address =
            FacebookShareAddress(QStringLiteral("https://www.facebook.example"),
                                 QStringLiteral("http://site.example/player?x=1&y=2"), title);
        QVERIFY(address.startsWith(
            QStringLiteral("https://www.facebook.example/sharer/sharer.php?src=pluso&u="
                           "http%3A%2F%2Fsite.example%2Fplayer%3Fx%3D1%26y%3D2&t=")));
        QVERIFY(address.contains(QStringLiteral("+%7C+")));
        QVERIFY(!address.contains(u' '));
        // The keys in their order, and the values that come back out.
        const QUrlQuery query(QUrl(address, QUrl::StrictMode));
        const auto items = query.queryItems(QUrl::FullyDecoded);
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].first, QStringLiteral("src"));
        QCOMPARE(items[1].second, QStringLiteral("http://site.example/player?x=1&y=2"));
        QCOMPARE(QString(items[2].second).replace(u'+', u' '), title);
        QVERIFY(FacebookShareAddress(QString(), QStringLiteral("http://p"), title).isEmpty());
        QVERIFY(FacebookShareAddress(QStringLiteral("https://f"), QString(), title).isEmpty());
    }
};

QTEST_GUILESS_MAIN(SettingsLinksTest)
#include "test_settings_links.moc"
