// The player on a plain X server of its own, with no window manager: nothing
// moves the foreground when the bare desktop or another program's window is
// clicked, yet a row popup opened with the real pointer closes at a click
// anywhere off it.
#include "BareXServer.h"
#include "DemoPlayer.h"
#include "WaitBounds.h"
#include "XInput.h"

#include <QProcess>
#include <QScreen>
#include <QSignalSpy>

using namespace wavelux;
using namespace wavelux::test;

class BareDesktopTest : public QObject {
    Q_OBJECT

public:
    explicit BareDesktopTest(DemoPlayer& player)
        : player(player) {}

private:
    DemoPlayer& player;

private slots:
    void initTestCase() {
        QVERIFY(OnXServer());
        player.Start();
    }

    void clickOffTheRowPopup_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the bare desktop") << "desktop"
                                          << "closed";
        QTest::newRow("the player window") << "player"
                                           << "closed";
        QTest::newRow("another program's window") << "other"
                                                  << "closed";
        QTest::newRow("the popup's own background") << "popup"
                                                    << "open";
    }
    void clickOffTheRowPopup() {
        QFETCH(QString, where);
        QFETCH(QString, expected);
        TMain& main = player.Main();
        Tmenuchan& popup = *Forms::menuchan;
        // A press on another program's window reaches no window of the player.
        QProcess other;
        QString otherWindow;
        if (where == QLatin1String("other")) {
            other.start(QStringLiteral("xmessage"),
                        {QStringLiteral("-geometry"), QStringLiteral("+20+20"),
                         QStringLiteral("another program")});
            QVERIFY(other.waitForStarted(bound::kProcessMs));
            otherWindow = XAsk({QStringLiteral("search"), QStringLiteral("--sync"),
                                QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                                QStringLiteral("Xmessage")})
                              .section(u'\n', 0, 0)
                              .trimmed();
            QVERIFY(!otherWindow.isEmpty());
        }
        const int row = ListRowOf(main.lChannel, StationListModel::Kind::Channel, 0);
        QVERIFY(XClick(main.lChannel->viewport(), ListRowPoint(main.lChannel, row), 3));
        QTRY_VERIFY_WITH_TIMEOUT(popup.isVisible(), bound::kWindowMs);
        // It has the foreground, and its timer has looked at the pointer since
        // the right button was released: only a press after that counts.
        const QSignalSpy ticks(&popup.Timer1, &QTimer::timeout);
        QTRY_VERIFY_WITH_TIMEOUT(popup.HoldsForeground() && !ticks.isEmpty(), bound::kWindowMs);
        if (where == QLatin1String("desktop")) {
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            QVERIFY(
                XDo({XMoveTo(screen.bottomRight() - QPoint(40, 40)), QStringLiteral("click 1")}));
        } else if (where == QLatin1String("other")) {
            // On its text, held as long as a person's click.
            QVERIFY(XDo({QStringLiteral("mousemove --window %1 10 8").arg(otherWindow)}));
            QVERIFY(XDo({QStringLiteral("mousedown 1"), QStringLiteral("sleep 0.15"),
                         QStringLiteral("mouseup 1")}));
        } else if (where == QLatin1String("player")) {
            QVERIFY(XClick(main.bgTop, QPoint(150, 10)));
        } else {
            // Below the last button, where the background alone lies.
            QVERIFY(XClick(&popup, QPoint(popup.width() / 2, popup.height() - 3)));
        }
        if (expected == QLatin1String("open"))
            QTest::qWait(300); // it stays open: nothing to wait for but a while
        else
            (void)QTest::qWaitFor([&popup] { return !popup.isVisible(); }, bound::kWindowMs);
        const QString outcome =
            popup.isVisible() ? QStringLiteral("open") : QStringLiteral("closed");
        popup.ClosePopup();
        other.kill();
        other.waitForFinished(bound::kProcessMs);
        QTRY_VERIFY_WITH_TIMEOUT(!popup.Timer1.isActive(), bound::kWindowMs);
        QCOMPARE(outcome, expected);
    }

    void cleanupTestCase() { player.Stop(); }
};

int main(int argc, char** argv) {
    BareXServer desktop;
    if (!desktop.ok())
        return 2;
    qputenv("QT_QPA_PLATFORM", "xcb");
    return RunDemoPlayerTest<BareDesktopTest>(argc, argv);
}

#include "test_bare_desktop.moc"
