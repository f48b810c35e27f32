// The title bars with a real window manager and real X input (xdotool): a
// drag moves the window by the pointer's way less the drag distance, a click
// without movement leaves it where it is and not following the pointer, the
// settings window's first drag starts where it was placed, and without a
// compositing manager the windows are cut to their rounded shape.
#include "PrivateUser.h"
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
#include <memory>

using namespace wavelux;

namespace {

// One xdotool step; the event loop runs between steps, as between a
// person's movements.
void X(const QStringList& arguments) {
    QProcess::execute(QStringLiteral("xdotool"), arguments);
    QTest::qWait(120);
}

void PointerTo(QPoint at) {
    X({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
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
        QVERIFY(QTest::qWaitForWindowExposed(main));
    }

    // Before any drag: the settings window is where it was placed.
    void settingsFirstDragStartsWhereItWasPlaced() {
        config->show();
        QVERIFY(QTest::qWaitForWindowExposed(config));
        QTest::qWait(300);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint centred = screen.center() - QPoint(config->width() / 2, config->height() / 2);
        QCOMPARE(config->pos(), centred);
        const QPoint start = config->TopBarCfg->mapToGlobal(QPoint(200, 12));
        PointerTo(start);
        X({QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int step = 0; step < 6; ++step)
            X({QStringLiteral("mousemove_relative"), QStringLiteral("10"), QStringLiteral("8")});
        X({QStringLiteral("mouseup"), QStringLiteral("1")});
        // The move starts once the pointer passed the drag distance: the
        // window follows the rest of the way, and nothing more.
        QTRY_VERIFY(config->pos() != centred);
        const QPoint by = config->pos() - centred;
        QVERIFY2(by.x() > 0 && by.x() <= 60 && by.y() > 0 && by.y() <= 48,
                 qPrintable(QStringLiteral("moved by %1,%2").arg(by.x()).arg(by.y())));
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
        QVERIFY(QTest::qWaitForWindowExposed(top));
        QTest::qWait(200);
        const QPoint before = top->pos();
        PointerTo(handleNamed(handle)->mapToGlobal(QPoint(200, 12)));
        X({QStringLiteral("click"), QStringLiteral("1")});
        for (int step = 0; step < 5; ++step)
            X({QStringLiteral("mousemove_relative"), QStringLiteral("30"), QStringLiteral("20")});
        QTest::qWait(300);
        QCOMPARE(top->pos(), before);
        // The next click ends any move a window manager still holds.
        X({QStringLiteral("click"), QStringLiteral("1")});
    }

    // Nothing composites under the test's X server.
    void cutToShapeWithoutCompositor() {
        config->show();
        QVERIFY(QTest::qWaitForWindowExposed(config));
        QTRY_VERIFY(!config->mask().isEmpty());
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
