// The window modes under a real X server and window manager: the "above"
// state of stay-on-top, the share strip on the main window's top edge, hiding
// without a tray, and hiding to and restoring from a running tray host.
#include "PrivateUser.h"
#include "TrayHost.h"
#include "windows/Forms.h"
#include "windows/PlayerWindows.h"
#include "windows/common/StyleBook.h"
#include "windows/main/FMain.h"
#include "windows/main/Tray.h"
#include "windows/popups/Ftraymenu.h"
#include "windows/small/FSocsety.h"
#include "windows/small/RoundedPanel.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <memory>

using namespace wavelux;
using namespace wavelux::test;

namespace {

// The window manager's state atoms of `window`, as xprop reports them.
QByteArray WmState(const QWidget* window) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window->windowHandle()->winId()),
                 QStringLiteral("_NET_WM_STATE")});
    xprop.waitForFinished(5000);
    return xprop.readAllStandardOutput();
}

bool Run(const QString& program, const QStringList& arguments) {
    return QProcess::execute(program, arguments) == 0;
}

} // namespace

class WindowModesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlayerWindows> windows;
    TMain* main = nullptr;
    QProcess trayer;

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X server");
        windows = std::make_unique<PlayerWindows>(nullptr);
        main = &windows->main();
        main->move(200, 200);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
    }

    void stayOnTopIsTheWindowManagersAboveState() {
        QVERIFY(!WmState(main).contains("_NET_WM_STATE_ABOVE"));
        main->obZakr->click();
        QVERIFY(main->obZakr->isChecked());
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QTRY_VERIFY(WmState(main).contains("_NET_WM_STATE_ABOVE"));
        main->obZakr->click();
        QTRY_VERIFY(!WmState(main).contains("_NET_WM_STATE_ABOVE"));
        QCOMPARE(main->obZakr->property("tag").toInt(), 0);
    }

    void shareStripStandsOnTheMainWindow() {
        main->move(200, 0);
        QTRY_COMPARE(main->y(), 0);
        main->obSocseti->click();
        TSocsety& strip = *Forms::Socsety;
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        QTRY_COMPARE(main->y(), 31);
        // The strip's body (its window's bottom) meets the main window's top.
        QTRY_COMPARE(strip.geometry().bottom() + 1, main->geometry().top());
        QCOMPARE(strip.x(), main->x() + 25);
        QVERIFY(WmState(&strip).contains("_NET_WM_STATE_ABOVE"));
        main->move(260, 300);
        QTRY_COMPARE(strip.geometry().bottom() + 1, main->geometry().top());
        main->obSocseti->click();
        QTRY_VERIFY(!strip.isVisible());
        QCOMPARE(main->y(), 300);
    }

    void withoutTrayHidingMinimises() {
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        main->obMin->click();
        QTRY_VERIFY(main->isMinimized());
        QTRY_VERIFY(WmState(main).contains("_NET_WM_STATE_HIDDEN"));
        main->RestoreFromTray();
        QTRY_VERIFY(!main->isMinimized());
        QTRY_VERIFY(main->isVisible());
    }

    void hideToTrayAndRestoreWithATrayHost() {
        if (!HaveTrayHost())
            QSKIP("no tray host");
        QVERIFY(StartTrayHost(trayer));
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);

        main->obMinimiz->click(); // compact: it must come back compact
        QTRY_COMPARE(main->height(), 99);
        QTest::qWait(200);
        main->obMin->click();
        QTRY_VERIFY(main->isHidden());
        QVERIFY(TrayIcon() && TrayIcon()->isVisible());
        QCOMPARE(TrayIcon()->toolTip(), QStringLiteral("Wavelux"));
        QTRY_VERIFY_WITH_TIMEOUT(TrayPanelCentre() != QPoint(0, 0), 5000);

        // A right press opens the tray popup at the cursor, kept on the screen.
        QTest::qWait(300);
        const QPoint icon = TrayPanelCentre();
        int contexts = 0;
        connect(TrayIcon(), &QSystemTrayIcon::activated, this,
                [&contexts](QSystemTrayIcon::ActivationReason reason) {
                    contexts += reason == QSystemTrayIcon::Context;
                });
        QVERIFY(Run(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QString::number(icon.x()),
                     QString::number(icon.y()), QStringLiteral("mousedown"), QStringLiteral("3"),
                     QStringLiteral("mouseup"), QStringLiteral("3")}));
        TTraymenu& menu = *Forms::Traymenu;
        QTRY_COMPARE(contexts, 1);
        QTRY_VERIFY(menu.isVisible());
        const QRect screen = menu.screen()->geometry();
        QVERIFY(screen.contains(menu.geometry()));
        QVERIFY(qAbs(menu.geometry().right() + 1 - icon.x()) <= 1 ||
                menu.geometry().right() == screen.right());

        // A left press restores the window in the mode it had and removes the icon.
        QVERIFY(Run(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QString::number(icon.x()),
                     QString::number(icon.y()), QStringLiteral("mousedown"), QStringLiteral("1"),
                     QStringLiteral("mouseup"), QStringLiteral("1")}));
        QTRY_VERIFY(main->isVisible());
        QVERIFY(!TrayIcon()->isVisible());
        QVERIFY(main->CompactMode);
        QTRY_COMPARE(main->height(), 99);
        QTRY_VERIFY(!menu.isVisible());
        main->obMinimiz->click();
        QCOMPARE(main->height(), main->FullHeight);
    }

    void trayPopupCloseEntryRemovesTheIconAndEnds() {
        if (trayer.state() != QProcess::Running)
            QSKIP("no tray host");
        main->obMin->click();
        QTRY_VERIFY(main->isHidden());
        QVERIFY(TrayIcon()->isVisible());
        Forms::Traymenu->Button2->click();
        QVERIFY(!TrayIcon()->isVisible());
        QVERIFY(!main->isVisible());
    }

    void cleanupTestCase() {
        windows.reset();
        StopTrayHost(trayer);
    }
};

int main(int argc, char** argv) {
    QTemporaryDir home;
    wavelux::test::UsePrivateUser(home.path());
    QApplication app(argc, argv);
    InstallStyleBook(app);
    WindowModesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_modes.moc"
