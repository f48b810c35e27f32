// The window modes under a real X server and window manager: the "above"
// state of stay-on-top, the share strip on the main window's top edge, hiding
// without a tray, and hiding to and restoring from a running tray host.
#include "PrivateUser.h"
#include "TrayHost.h"
#include "WaitBounds.h"
#include "XInput.h"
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
        QVERIFY(QTest::qWaitForWindowExposed(main, bound::kWindowMs));
    }

    void stayOnTopIsTheWindowManagersAboveState() {
        QVERIFY(!XWmState(main).contains("_NET_WM_STATE_ABOVE"));
        main->obZakr->click();
        QVERIFY(main->obZakr->isChecked());
        QVERIFY(QTest::qWaitForWindowExposed(main, bound::kWindowMs));
        QTRY_VERIFY_WITH_TIMEOUT(XWmState(main).contains("_NET_WM_STATE_ABOVE"), bound::kWindowMs);
        main->obZakr->click();
        QTRY_VERIFY_WITH_TIMEOUT(!XWmState(main).contains("_NET_WM_STATE_ABOVE"), bound::kWindowMs);
        QCOMPARE(main->obZakr->property("tag").toInt(), 0);
    }

    void shareStripStandsOnTheMainWindow() {
        main->move(200, 0);
        QTRY_COMPARE_WITH_TIMEOUT(main->y(), 0, bound::kWindowMs);
        main->obSocseti->click();
        TSocsety& strip = *Forms::Socsety;
        QVERIFY(QTest::qWaitForWindowExposed(&strip, bound::kWindowMs));
        QTRY_COMPARE_WITH_TIMEOUT(main->y(), 31, bound::kWindowMs);
        // The strip's body (its window's bottom) meets the main window's top.
        QTRY_COMPARE_WITH_TIMEOUT(strip.geometry().bottom() + 1, main->geometry().top(),
                                  bound::kWindowMs);
        QCOMPARE(strip.x(), main->x() + 25);
        QVERIFY(XWmState(&strip).contains("_NET_WM_STATE_ABOVE"));
        main->move(260, 300);
        QTRY_COMPARE_WITH_TIMEOUT(strip.geometry().bottom() + 1, main->geometry().top(),
                                  bound::kWindowMs);
        main->obSocseti->click();
        QTRY_VERIFY_WITH_TIMEOUT(!strip.isVisible(), bound::kWindowMs);
        QCOMPARE(main->y(), 300);
    }

    void withoutTrayHidingMinimises() {
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        main->obMin->click();
        QTRY_VERIFY_WITH_TIMEOUT(main->isMinimized(), bound::kWindowMs);
        QTRY_VERIFY_WITH_TIMEOUT(XWmState(main).contains("_NET_WM_STATE_HIDDEN"), bound::kWindowMs);
        main->RestoreFromTray();
        QTRY_VERIFY_WITH_TIMEOUT(!main->isMinimized(), bound::kWindowMs);
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), bound::kWindowMs);
    }

    void hideToTrayAndRestoreWithATrayHost() {
        if (!HaveTrayHost())
            QSKIP("no tray host");
        QVERIFY(StartTrayHost(trayer));
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), bound::kProcessMs);

        main->obMinimiz->click(); // compact: it must come back compact
        QTRY_COMPARE_WITH_TIMEOUT(main->height(), 99, bound::kWindowMs);
        QTRY_COMPARE_WITH_TIMEOUT(XGeometry(main).height(), 99, bound::kWindowMs);
        main->obMin->click();
        QTRY_VERIFY_WITH_TIMEOUT(main->isHidden(), bound::kWindowMs);
        QVERIFY(TrayIcon() && TrayIcon()->isVisible());
        QCOMPARE(TrayIcon()->toolTip(), QStringLiteral("Wavelux"));
        QTRY_VERIFY_WITH_TIMEOUT(TrayIconInPanel(), bound::kWindowMs);

        // A right press opens the tray popup at the cursor, kept on the screen.
        const QPoint icon = TrayPanelCentre();
        int contexts = 0;
        connect(TrayIcon(), &QSystemTrayIcon::activated, this,
                [&contexts](QSystemTrayIcon::ActivationReason reason) {
                    contexts += reason == QSystemTrayIcon::Context;
                });
        QVERIFY(XDo({XMoveTo(icon), QStringLiteral("mousedown 3"), QStringLiteral("mouseup 3")}));
        TTraymenu& menu = *Forms::Traymenu;
        QTRY_COMPARE_WITH_TIMEOUT(contexts, 1, bound::kWindowMs);
        QTRY_VERIFY_WITH_TIMEOUT(menu.isVisible(), bound::kWindowMs);
        const QRect screen = menu.screen()->geometry();
        QVERIFY(screen.contains(menu.geometry()));
        QVERIFY(qAbs(menu.geometry().right() + 1 - icon.x()) <= 1 ||
                menu.geometry().right() == screen.right());

        // A left press restores the window in the mode it had and removes the icon.
        QVERIFY(XDo({XMoveTo(icon), QStringLiteral("mousedown 1"), QStringLiteral("mouseup 1")}));
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), bound::kWindowMs);
        QVERIFY(!TrayIcon()->isVisible());
        QVERIFY(main->CompactMode);
        QTRY_COMPARE_WITH_TIMEOUT(main->height(), 99, bound::kWindowMs);
        QTRY_VERIFY_WITH_TIMEOUT(!menu.isVisible(), bound::kWindowMs);
        main->obMinimiz->click();
        QCOMPARE(main->height(), main->FullHeight);
    }

    void trayPopupCloseEntryRemovesTheIconAndEnds() {
        if (trayer.state() != QProcess::Running)
            QSKIP("no tray host");
        main->obMin->click();
        QTRY_VERIFY_WITH_TIMEOUT(main->isHidden(), bound::kWindowMs);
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
