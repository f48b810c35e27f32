// Points between Qt's pixels and the X server's, through the screen that
// holds each: desktops of screens with their own scales, side by side, one
// above the other, with a gap between them in Qt's pixels.
#include "platform/NativePixels.h"

#include <QGuiApplication>
#include <QtTest>

using namespace wavelux;

using Screens = std::vector<ScreenScale>;
Q_DECLARE_METATYPE(Screens)

namespace {

// A laptop panel of 1920 x 1080 at scale 1 with a 3840 x 2160 monitor at
// scale 2 on its right: both are 1920 x 1080 of Qt's pixels.
const Screens kPanelAndSharpMonitor = {{QRect(0, 0, 1920, 1080), 1},
                                       {QRect(1920, 0, 1920, 1080), 2}};
// A 3840 x 2160 panel at scale 2 with a 1920 x 1080 monitor at scale 1 on its
// right, at x 3840 for the X server and so for Qt too: Qt's pixels 1920 to
// 3839 lie on no screen.
const Screens kSharpPanelAndMonitor = {{QRect(0, 0, 1920, 1080), 2},
                                       {QRect(3840, 0, 1920, 1080), 1}};
// A 1280 x 1024 monitor above a 2560 x 1440 panel at scale 1.25.
const Screens kMonitorAbovePanel = {{QRect(0, 0, 1280, 1024), 1},
                                    {QRect(0, 1024, 2048, 1152), 1.25}};

} // namespace

class TestNativePixels : public QObject {
    Q_OBJECT

private slots:
    void eachPointThroughItsScreen_data();
    void eachPointThroughItsScreen();
    void withoutScreensUnchanged();
    void theApplicationsScreens();
};

void TestNativePixels::eachPointThroughItsScreen_data() {
    QTest::addColumn<Screens>("screens");
    QTest::addColumn<QPoint>("logical");
    QTest::addColumn<QPoint>("native");
    const Screens one = {{QRect(0, 0, 1280, 1024), 1}};
    const Screens doubled = {{QRect(0, 0, 1280, 720), 2}};
    QTest::newRow("one screen at scale 1") << one << QPoint(300, 200) << QPoint(300, 200);
    QTest::newRow("one screen at scale 2") << doubled << QPoint(300, 200) << QPoint(600, 400);
    QTest::newRow("one screen at scale 2, its far corner")
        << doubled << QPoint(1279, 719) << QPoint(2558, 1438);
    QTest::newRow("panel at 1 beside monitor at 2: on the panel")
        << kPanelAndSharpMonitor << QPoint(1900, 500) << QPoint(1900, 500);
    QTest::newRow("panel at 1 beside monitor at 2: on the monitor")
        << kPanelAndSharpMonitor << QPoint(2000, 500) << QPoint(2080, 1000);
    QTest::newRow("panel at 1 beside monitor at 2: the monitor's corner")
        << kPanelAndSharpMonitor << QPoint(1920, 0) << QPoint(1920, 0);
    QTest::newRow("panel at 2 beside monitor at 1: on the panel")
        << kSharpPanelAndMonitor << QPoint(1000, 500) << QPoint(2000, 1000);
    QTest::newRow("panel at 2 beside monitor at 1: on the monitor")
        << kSharpPanelAndMonitor << QPoint(3900, 500) << QPoint(3900, 500);
    QTest::newRow("monitor above a panel at 1.25: on the monitor")
        << kMonitorAbovePanel << QPoint(1000, 1000) << QPoint(1000, 1000);
    QTest::newRow("monitor above a panel at 1.25: on the panel")
        << kMonitorAbovePanel << QPoint(1000, 1104) << QPoint(1250, 1124);
}

void TestNativePixels::eachPointThroughItsScreen() {
    QFETCH(Screens, screens);
    QFETCH(QPoint, logical);
    QFETCH(QPoint, native);
    QCOMPARE(ToNativePixels(logical, screens), native);
    QCOMPARE(FromNativePixels(native, screens), logical);
}

void TestNativePixels::withoutScreensUnchanged() {
    QCOMPARE(ToNativePixels(QPoint(7, 9), Screens()), QPoint(7, 9));
    QCOMPARE(FromNativePixels(QPoint(7, 9), Screens()), QPoint(7, 9));
    // Off every screen the nearest one's scale counts: in the gap, the panel's.
    QCOMPARE(ToNativePixels(QPoint(2000, 10), kSharpPanelAndMonitor), QPoint(4000, 20));
}

// The test runs with Qt's scale 2 on its one offscreen screen.
void TestNativePixels::theApplicationsScreens() {
    const std::vector<ScreenScale> screens = ApplicationScreens();
    QCOMPARE(screens.size(), size_t(QGuiApplication::screens().size()));
    QCOMPARE(screens.front().ratio, 2.0);
    QCOMPARE(ToNativePixels(QPoint(40, 30)), QPoint(80, 60));
    QCOMPARE(FromNativePixels(QPoint(80, 60)), QPoint(40, 30));
}

int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "2");
    QGuiApplication app(argc, argv);
    TestNativePixels test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_native_pixels.moc"
