// The title bars with a real window manager and real X input (xdotool): a
// drag moves the window by the pointer's whole way, a click
// without movement leaves it where it is and not following the pointer, the
// settings window's first drag starts where it was placed, and without a
// compositing manager the windows are cut to their rounded shape.
#include "PrivateUser.h"
#include "WaitBounds.h"
#include "XInput.h"
#include "windows/Forms.h"
#include "windows/PlayerWindows.h"
#include "windows/common/StyleBook.h"
#include "windows/main/FMain.h"
#include "windows/settings/FConfig.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <memory>

using namespace wavelux;
using namespace wavelux::test;

namespace {

// One xdotool step, handled by the window manager and the windows before the
// next, as between a person's movements.
void X(const QStringList& arguments) {
    QVERIFY(XDo({arguments.join(u' ')}));
}

void PointerTo(QPoint at) {
    X({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

// Where `window` was put: the X server has it there, and so does Qt.
bool PlacedAt(const QWidget* window, QPoint place) {
    return window->pos() == place && XPlace(window) == place;
}

} // namespace

class WindowManagerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlayerWindows> windows;
    TMain* main = nullptr;
    TConfig* config = nullptr;

    QWidget* windowNamed(const QString& name) {
        return name == "main" ? static_cast<QWidget*>(main) : config;
    }
    QWidget* handleNamed(const QString& name) {
        return name == "bgTop" ? main->bgTop : config->TopBarCfg;
    }

private slots:
    void initTestCase() {
        windows = std::make_unique<PlayerWindows>(nullptr);
        main = &windows->main();
        config = Forms::Config;
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main, bound::kWindowMs));
    }

    // Before any drag: the settings window is where it was placed.
    void settingsFirstDragStartsWhereItWasPlaced() {
        config->show();
        QVERIFY(QTest::qWaitForWindowExposed(config, bound::kWindowMs));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint centred = screen.center() - QPoint(config->width() / 2, config->height() / 2);
        QTRY_COMPARE_WITH_TIMEOUT(config->pos(), centred, bound::kWindowMs);
        const QPoint start = config->TopBarCfg->mapToGlobal(QPoint(200, 12));
        PointerTo(start);
        X({QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int step = 0; step < 6; ++step)
            X({QStringLiteral("mousemove_relative"), QStringLiteral("10"), QStringLiteral("8")});
        X({QStringLiteral("mouseup"), QStringLiteral("1")});
        // The window follows the whole way, the stretch before the drag
        // distance included: the grabbed point stays under the pointer.
        const auto by = [&] {
            return config->pos() - centred;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(
            (by() - QPoint(60, 48)).manhattanLength() <= 2,
            qPrintable(QStringLiteral("moved by %1,%2").arg(by().x()).arg(by().y())),
            bound::kWindowMs);
    }

    void dragKeepsTheGrabbedPoint_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("handle");
        QTest::addColumn<QPoint>("by");
        QTest::newRow("main window: bgTop") << "main"
                                            << "bgTop" << QPoint(120, 64);
        QTest::newRow("settings window: TopBarCfg") << "config"
                                                    << "TopBarCfg" << QPoint(-88, 72);
    }

    void dragKeepsTheGrabbedPoint() {
        QFETCH(QString, window);
        QFETCH(QString, handle);
        QFETCH(QPoint, by);
        QWidget* top = windowNamed(window);
        top->move(300, 200);
        top->show();
        top->raise();
        top->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(top, bound::kWindowMs));
        QTRY_VERIFY_WITH_TIMEOUT(PlacedAt(top, QPoint(300, 200)), bound::kWindowMs);
        const QPoint before = top->pos();
        PointerTo(handleNamed(handle)->mapToGlobal(QPoint(200, 12)));
        X({QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int step = 0; step < 8; ++step)
            X({QStringLiteral("mousemove_relative"), QStringLiteral("--"),
               QString::number(by.x() / 8), QString::number(by.y() / 8)});
        X({QStringLiteral("mouseup"), QStringLiteral("1")});
        const auto moved = [&] {
            return top->pos() - before;
        };
        QTRY_VERIFY2_WITH_TIMEOUT((moved() - by).manhattanLength() <= 2,
                                  qPrintable(QStringLiteral("pointer %1,%2, window %3,%4")
                                                 .arg(by.x())
                                                 .arg(by.y())
                                                 .arg(moved().x())
                                                 .arg(moved().y())),
                                  bound::kWindowMs);
    }

    // Alt and a right drag is the window manager's own resize: the settings
    // window's controls are placed for one size, which it keeps.
    void settingsKeepTheirSize() {
        config->move(300, 200);
        config->show();
        config->raise();
        config->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(config, bound::kWindowMs));
        QTRY_VERIFY_WITH_TIMEOUT(PlacedAt(config, QPoint(300, 200)), bound::kWindowMs);
        // In the lower right quarter: the manager resizes from the nearest corner.
        PointerTo(wavelux::test::XPoint(config,
                                        QPoint(config->width() * 3 / 4, config->height() * 3 / 4)));
        X({QStringLiteral("keydown"), QStringLiteral("alt")});
        X({QStringLiteral("mousedown"), QStringLiteral("3")});
        for (int step = 0; step < 6; ++step)
            X({QStringLiteral("mousemove_relative"), QStringLiteral("25"), QStringLiteral("20")});
        X({QStringLiteral("mouseup"), QStringLiteral("3")});
        X({QStringLiteral("keyup"), QStringLiteral("alt")});
        // The size stays: nothing to wait for but a while.
        QTest::qWait(300);
        QCOMPARE(config->size(), QSize(555, 375));
        QCOMPARE(config->windowHandle()->size(), QSize(555, 375));
    }

    void clickLeavesWindowInPlace_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("handle");
        QTest::newRow("main window: bgTop") << "main"
                                            << "bgTop";
        QTest::newRow("settings window: TopBarCfg") << "config"
                                                    << "TopBarCfg";
    }

    void clickLeavesWindowInPlace() {
        QFETCH(QString, window);
        QFETCH(QString, handle);
        QWidget* top = windowNamed(window);
        top->show();
        top->raise();
        top->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(top, bound::kWindowMs));
        QTRY_VERIFY_WITH_TIMEOUT(XPlace(top) == top->pos(), bound::kWindowMs);
        const QPoint before = top->pos();
        PointerTo(handleNamed(handle)->mapToGlobal(QPoint(200, 12)));
        X({QStringLiteral("click"), QStringLiteral("1")});
        for (int step = 0; step < 5; ++step)
            X({QStringLiteral("mousemove_relative"), QStringLiteral("30"), QStringLiteral("20")});
        // The window stays: nothing to wait for but a while.
        QTest::qWait(300);
        QCOMPARE(top->pos(), before);
        // The next click ends any move a window manager still holds.
        X({QStringLiteral("click"), QStringLiteral("1")});
    }

    // Nothing composites under the test's X server.
    void cutToShapeWithoutCompositor() {
        config->show();
        QVERIFY(QTest::qWaitForWindowExposed(config, bound::kWindowMs));
        QTRY_VERIFY_WITH_TIMEOUT(!config->mask().isEmpty(), bound::kWindowMs);
        QVERIFY(!config->mask().contains(QPoint(0, 0)));
        QVERIFY(config->mask().contains(config->rect().center()));
        QVERIFY(!main->mask().contains(QPoint(0, 0)));
        QVERIFY(main->mask().contains(main->rect().center()));
    }
};

int main(int argc, char** argv) {
    QTemporaryDir home;
    wavelux::test::UsePrivateUser(home.path());
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    InstallStyleBook(app);
    WindowManagerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_manager.moc"
