// What the X server shows of the controls that were drawn cut or bare, under
// a window manager that composites nothing: the context popups opaque, in the
// colour they have over the player (their inside and their outline); the
// volume knob whole in the full and the compact window; the settings
// window's check boxes with their framed box, ticked or not; its tabs with
// nothing before their text; nothing left of a hint where the window was
// drawn anew beneath it. Windows are opened with real input: the popups and
// hints with the X server's pointer (xdotool), the rest through their windows.
#include "AudioTestConfig.h"
#include "DemoPlayer.h"
#include "IcyServer.h"
#include "TrayHost.h"
#include "WaitBounds.h"
#include "XInput.h"
#include "audio/AudioLibrary.h"
#include "windows/main/TitleStrip.h"
#include "windows/popups/HintPopups.h"
#include "windows/settings/FConfig.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOption>
#include <QSystemTrayIcon>
#include <cmath>
#include <memory>

using namespace wavelux;
using namespace wavelux::test;
using Kind = StationListModel::Kind;

namespace {

int Distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// `colour` at `opacity` over `beneath`, as a compositing manager shows it.
QRgb Over(QRgb colour, double opacity, QRgb beneath) {
    const auto mix = [opacity](int top, int bottom) {
        return int(std::lround(opacity * top + (1 - opacity) * bottom));
    };
    return qRgb(mix(qRed(colour), qRed(beneath)), mix(qGreen(colour), qGreen(beneath)),
                mix(qBlue(colour), qBlue(beneath)));
}

QString Rgb(QRgb colour) {
    return QStringLiteral("(%1,%2,%3)").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
}

// The popup's background as its window lays it out: white with a grey
// outline, 0.8 or 0.9 opaque.
constexpr QRgb kPopupFill = 0xFFFFFFFF;
constexpr QRgb kPopupOutline = 0xFFA9A6A6;
// The player's body where a popup lies over it: its near-white background.
constexpr int kLightest = 225;

bool Light(QRgb colour) {
    return qRed(colour) >= kLightest && qGreen(colour) >= kLightest && qBlue(colour) >= kLightest;
}

// What the X server shows of `area` once it has stayed the same for a few of
// the spectrum's frames (it paints every 50 ms), or after the bound.
QImage SettledAt(const QRect& area) {
    constexpr int kStillMs = 300;
    QImage shown = XShownAt(area);
    QElapsedTimer still;
    still.start();
    (void)QTest::qWaitFor(
        [&] {
            QImage now = XShownAt(area);
            if (now != shown) {
                shown = std::move(now);
                still.restart();
            }
            return still.elapsed() >= kStillMs;
        },
        bound::kWindowMs);
    return shown;
}

// The pixels where `after` shows other than `before`, `origin` being the
// window coordinates of their top-left pixel.
QStringList Changed(const QImage& before, const QImage& after, QPoint origin) {
    QStringList changed;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            const QRgb was = before.pixel(x, y);
            const QRgb is = after.pixel(x, y);
            if (Distance(was, is) > 8)
                changed << QStringLiteral("%1,%2 %3 before, %4 after")
                               .arg(origin.x() + x)
                               .arg(origin.y() + y)
                               .arg(Rgb(was), Rgb(is));
        }
    return changed;
}

} // namespace

class DrawnWholeTest : public QObject {
    Q_OBJECT

public:
    explicit DrawnWholeTest(DemoPlayer& player)
        : player(player) {}

private:
    DemoPlayer& player;
    TMain* main = nullptr;
    TConfig* config = nullptr;
    QProcess trayer;
    std::unique_ptr<IcyServer> streams;

    // Where a person right-clicks to open the popup named by `opener`, on
    // the screen; the rows are their lists' last, so the popup lies over the
    // list's empty body. The tray icon's popup opens with the main window
    // hidden to a tray host.
    void OpenerPoint(const QString& opener, QPoint& global) {
        if (opener == QLatin1String("tray icon")) {
            if (!HaveTrayHost())
                QSKIP("no tray host");
            QVERIFY(StartTrayHost(trayer));
            QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), bound::kProcessMs);
            Click(main->obMin);
            QTRY_VERIFY_WITH_TIMEOUT(main->isHidden(), bound::kWindowMs);
            QTRY_VERIFY_WITH_TIMEOUT(TrayIconInPanel(), bound::kWindowMs);
            global = TrayPanelCentre();
            return;
        }
        const int jazz = player.Id(QStringLiteral("Jazz Lounge"));
        player.SetFavourite(jazz, opener == QLatin1String("favourite row"));
        player.ShowFavourites(opener == QLatin1String("favourite row") ||
                              opener == QLatin1String("user row"));
        if (opener == QLatin1String("title")) {
            global = main->Titles->mapToGlobal(main->Titles->rect().center());
            return;
        }
        if (opener == QLatin1String("logo")) {
            main->playchan(jazz, main->CurrentQuality); // set-up: the logo's station
            global = main->Logo->mapToGlobal(main->Logo->rect().center());
            return;
        }
        StationListBox* list = opener == QLatin1String("row") ? main->lChannel : main->lIzbChannel;
        const int row =
            opener == QLatin1String("row")
                ? ListRowOf(list, Kind::Channel, main->lChannel->Rows()->Entries().back().index)
            : opener == QLatin1String("favourite row")
                ? ListRowOf(list, Kind::Favorite, main->FavoriteCopyOf(jazz))
                : ListRowOf(list, Kind::MyChannel, 0);
        QVERIFY(row >= 0);
        const QRect rect = list->visualRect(list->Rows()->index(row));
        global = list->viewport()->mapToGlobal(QPoint(rect.left() + 60, rect.bottom() - 3));
    }
    // The indicator of a check box, in its own coordinates.
    static QRect IndicatorOf(const QCheckBox* box) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    }
    // Set-up: the station `id` plays a tone from the test server, low enough
    // that the spectrum's bars stay at its bottom.
    void PlayLowTone(int id) {
        if (!streams) {
            const QJsonObject sounds{{"low", Sound("mp3", 150, 8, 0.3)}};
            const QJsonObject routes{{"/low", Stream("low", "audio/mpeg", {{"icy_br", 128}})}};
            streams = std::make_unique<IcyServer>(Config(sounds, routes), IcyServerScript());
        }
        QVERIFY(streams->ok());
        QVERIFY(id >= 0);
        FChannels& station = main->c_channels[size_t(id)];
        station.data.hi = station.data.med = station.data.low = streams->url("/low").toUtf8();
        if (main->Engine().Audio().ChannelIsActive(main->Engine().StreamHandle()) !=
            ActiveState::Playing)
            main->playchan(id, main->CurrentQuality);
        QTRY_COMPARE_WITH_TIMEOUT(
            main->Engine().Audio().ChannelIsActive(main->Engine().StreamHandle()),
            ActiveState::Playing, bound::kOpeningMs);
    }
    void ShowSettingsPage(QAbstractButton* tab) {
        if (!config->isVisible())
            Click(main->obCfg);
        QTRY_VERIFY_WITH_TIMEOUT(config->isVisible(), bound::kWindowMs);
        QVERIFY(QTest::qWaitForWindowExposed(config, bound::kWindowMs));
        Click(tab);
        QTRY_VERIFY_WITH_TIMEOUT(tab->isChecked(), bound::kWindowMs);
        QVERIFY(PostedEventsHandled()); // the page painted
    }

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X server");
        player.Start();
        main = &player.Main();
        config = Forms::Config;
    }

    void init() { DemoPlayer::ClosePopups(); }

    // Nothing composites here: the popups must not show the black beneath.
    void popupsOverThePlayer_data() {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<double>("opacity");
        QTest::newRow("row popup") << "row"
                                   << "menuchan" << 0.8;
        QTest::newRow("row popup, favourite row") << "favourite row"
                                                  << "menuchan" << 0.8;
        QTest::newRow("user-station popup") << "user row"
                                            << "Menumy" << 0.8;
        QTest::newRow("title popup") << "title"
                                     << "Menutitle" << 0.9;
        QTest::newRow("logo popup") << "logo"
                                    << "Menuadd" << 0.8;
        // Not over the player: only opaque. Last, as it hides the main window.
        QTest::newRow("tray popup") << "tray icon"
                                    << "Traymenu" << 0.9;
    }
    void popupsOverThePlayer() {
        QFETCH(QString, opener);
        QFETCH(QString, popup);
        QFETCH(double, opacity);
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main, bound::kWindowMs));
        QPoint at;
        OpenerPoint(opener, at);
        if (QTest::currentTestFailed())
            return;
        PopupWindow* window = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == popup)
                window = static_cast<PopupWindow*>(top);
        QVERIFY(window);
        QVERIFY(XDo({XMoveTo(at), QStringLiteral("click 3")}));
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), bound::kWindowMs);
        QVERIFY(QTest::qWaitForWindowExposed(window, bound::kWindowMs));
        QVERIFY(PostedEventsHandled()); // the popup painted in its look

        const QImage shown = XShownAt();
        const QImage beneath = main->grab().toImage();
        QImage drawn(window->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        window->render(&drawn, QPoint(), QRegion(),
                       QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
        // The background's inside by its right edge, clear of the buttons and
        // lines, and its top outline clear of the rounded corners.
        const QRect back = window->Rectangle1->geometry();
        const int right = std::min(back.right(), window->width()) - 2;
        QList<std::pair<QPoint, QRgb>> samples;
        for (int y = back.top() + 4; y <= back.bottom() - 4; y += 2)
            for (int x = right - 3; x < right; ++x)
                samples.append({QPoint(x, y), kPopupFill});
        for (int x = back.left() + 8; x <= std::min(back.right(), window->width() - 1) - 8; x += 4)
            samples.append({QPoint(x, back.top()), kPopupOutline});

        const bool overPlayer = opener != QLatin1String("tray icon");
        QStringList wrong;
        int overBody = 0;
        for (const auto& [point, colour] : samples) {
            const QPoint global = window->mapToGlobal(point);
            const QRgb screen = shown.pixel(global);
            // Opaque: the X server shows exactly what the popup draws.
            const QRgb own = drawn.pixel(point);
            if (qAlpha(own) != 255 || Distance(screen, own) > 2)
                wrong << QStringLiteral("%1,%2 drawn %3 alpha %4, shown %5")
                             .arg(point.x())
                             .arg(point.y())
                             .arg(Rgb(own))
                             .arg(qAlpha(own))
                             .arg(Rgb(screen));
            // Over the player's body: as a compositor would show it there.
            const QPoint inPlayer = main->mapFromGlobal(global);
            if (!overPlayer || !beneath.rect().contains(inPlayer) ||
                !Light(beneath.pixel(inPlayer)))
                continue;
            ++overBody;
            const QRgb expected = Over(colour, opacity, beneath.pixel(inPlayer));
            if (Distance(screen, expected) > 6)
                wrong << QStringLiteral("%1,%2 shown %3, over the player %4")
                             .arg(point.x())
                             .arg(point.y())
                             .arg(Rgb(screen), Rgb(expected));
        }
        if (!overPlayer) {
            main->RestoreFromTray(); // set-up of the next rows
            QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), bound::kWindowMs);
            QVERIFY(QTest::qWaitForWindowExposed(main, bound::kWindowMs));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 8).join(QStringLiteral("; "))));
        QVERIFY2(!overPlayer || overBody >= 8,
                 qPrintable(QStringLiteral("%1 samples over the player's body").arg(overBody)));
        DemoPlayer::ClosePopups();
        player.SetFavourite(player.Id(QStringLiteral("Jazz Lounge")), false);
        player.ShowFavourites(false);
    }

    // The knob at the volume's top end, in the full and the compact window.
    void volumeKnobWhole_data() {
        QTest::addColumn<bool>("compact");
        QTest::newRow("full window") << false;
        QTest::newRow("compact window") << true;
    }
    void volumeKnobWhole() {
        QFETCH(bool, compact);
        if (main->CompactMode != compact)
            Click(main->obMinimiz);
        QTRY_COMPARE_WITH_TIMEOUT(main->CompactMode, compact, bound::kWindowMs);
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main, bound::kWindowMs));
        // The X server has the window at its new size, and it painted there.
        QTRY_COMPARE_WITH_TIMEOUT(XGeometry(main).size(), main->size(), bound::kWindowMs);
        QVERIFY(PostedEventsHandled());
        QSlider* slider = main->volbar;
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = option.sliderValue = slider->value();
        option.subControls = QStyle::SC_SliderHandle | QStyle::SC_SliderGroove;
        option.state |= QStyle::State_Horizontal; // the looks' ":horizontal"
        const QRect knob = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                           QStyle::SC_SliderHandle, slider);
        // Within the bar that clips it.
        const QRect inBar(slider->mapTo(main->barpanel, knob.topLeft()), knob.size());
        QVERIFY2(main->barpanel->rect().contains(inBar),
                 qPrintable(QStringLiteral("knob at y %1 to %2 of a %3-pixel bar")
                                .arg(inBar.top())
                                .arg(inBar.bottom())
                                .arg(main->barpanel->height())));
        // And on the screen as the slider draws it on its own.
        QImage alone(slider->size(), QImage::Format_ARGB32_Premultiplied);
        alone.fill(Qt::transparent);
        slider->render(&alone, QPoint(), QRegion(), QWidget::DrawChildren);
        const QImage shown = XShownAt();
        int opaque = 0;
        QStringList wrong;
        for (int y = knob.top(); y <= knob.bottom(); ++y)
            for (int x = knob.left(); x <= knob.right(); ++x) {
                const QRgb own = alone.pixel(x, y);
                if (qAlpha(own) != 255)
                    continue;
                ++opaque;
                const QRgb screen = shown.pixel(slider->mapToGlobal(QPoint(x, y)));
                if (Distance(screen, own) > 3)
                    wrong << QStringLiteral("%1,%2 drawn %3, shown %4")
                                 .arg(x)
                                 .arg(y)
                                 .arg(Rgb(own), Rgb(screen));
            }
        QVERIFY(opaque > knob.width() * knob.height() / 2);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 8).join(QStringLiteral("; "))));
        if (compact)
            Click(main->obMinimiz);
        QTRY_VERIFY_WITH_TIMEOUT(!main->CompactMode, bound::kWindowMs);
    }

    // Every check box of the general and scheduler pages, as it stands after
    // start and, for one of them, ticked by a click.
    void checkBoxesShowTheirBox_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("click");
        for (const char* box :
             {"cbEqual", "chUpdate", "SliceT", "chRememberchannel", "chRememberfilters", "chProxy"})
            QTest::addRow("general %s", box) << "general" << QString::fromLatin1(box) << false;
        QTest::newRow("general SliceT ticked by a click") << "general"
                                                          << "SliceT" << true;
        for (const char* box : {"chBud", "chTim"})
            QTest::addRow("scheduler %s", box) << "scheduler" << QString::fromLatin1(box) << false;
    }
    void checkBoxesShowTheirBox() {
        QFETCH(QString, page);
        QFETCH(QString, box);
        QFETCH(bool, click);
        ShowSettingsPage(page == QLatin1String("general")
                             ? static_cast<QAbstractButton*>(config->bOsnovCfg)
                             : config->bPalnerCfg);
        auto* check = config->findChild<QCheckBox*>(box);
        QVERIFY(check && check->isVisible());
        const bool before = check->isChecked();
        if (click) {
            Click(check);
            QTRY_COMPARE_WITH_TIMEOUT(check->isChecked(), !before, bound::kWindowMs);
            QVERIFY(PostedEventsHandled()); // the tick painted
        }
        const QRect indicator = IndicatorOf(check);
        const QImage shown = XShownAt();
        const auto at = [&](int x, int y) {
            return shown.pixel(check->mapToGlobal(QPoint(x, y)));
        };
        // The frame: each side's middle is darker than the page beside the box.
        const QRgb beside = at(indicator.left() - 2, indicator.center().y());
        const int dark = qGray(beside) - 40;
        QStringList wrong;
        const QPoint sides[] = {{indicator.left(), indicator.center().y()},
                                {indicator.right(), indicator.center().y()},
                                {indicator.center().x(), indicator.top()},
                                {indicator.center().x(), indicator.bottom()}};
        for (const QPoint& side : sides)
            if (qGray(at(side.x(), side.y())) > dark)
                wrong << QStringLiteral("no frame at %1,%2: %3 beside page %4")
                             .arg(side.x())
                             .arg(side.y())
                             .arg(Rgb(at(side.x(), side.y())), Rgb(beside));
        // The inside: empty unticked, the tick in it when ticked.
        const QRect inside = indicator.adjusted(2, 2, -2, -2);
        const QRgb corner = at(inside.left(), inside.top());
        int marked = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                marked += Distance(at(x, y), corner) > 40;
        if (check->isChecked() && marked < 4)
            wrong << QStringLiteral("ticked, no tick in the box");
        if (!check->isChecked() && marked > 0)
            wrong << QStringLiteral("unticked, %1 marked pixels in the box").arg(marked);
        if (click) {
            Click(check);
            QTRY_COMPARE_WITH_TIMEOUT(check->isChecked(), before, bound::kWindowMs);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    // With each tab selected by a click, no tab shows anything between its
    // left edge and its text: each pixel row there is one colour.
    void tabsShowNothingBeforeTheirText_data() {
        QTest::addColumn<QString>("selected");
        for (const char* tab : {"bOsnovCfg", "bPalnerCfg", "bAboutusCfg"})
            QTest::newRow(tab) << QString::fromLatin1(tab);
    }
    void tabsShowNothingBeforeTheirText() {
        QFETCH(QString, selected);
        ShowSettingsPage(config->findChild<QRadioButton*>(selected));
        const QImage shown = XShownAt();
        QStringList wrong;
        for (QRadioButton* tab : {config->bOsnovCfg, config->bPalnerCfg, config->bAboutusCfg}) {
            QStyleOptionButton option;
            option.initFrom(tab);
            option.text = tab->text();
            const QRect text =
                tab->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, tab);
            const QFontMetrics metrics(tab->font());
            const int textLeft = text.left() + metrics.leftBearing(tab->text().front());
            // Inside the border and the rounded corners.
            for (int y = 4; y < tab->height() - 4; ++y) {
                const QRgb first = shown.pixel(tab->mapToGlobal(QPoint(3, y)));
                for (int x = 4; x < textLeft - 1; ++x) {
                    const QRgb pixel = shown.pixel(tab->mapToGlobal(QPoint(x, y)));
                    if (Distance(pixel, first) > 2)
                        wrong << QStringLiteral("%1 at %2,%3: %4 in a row of %5")
                                     .arg(tab->objectName())
                                     .arg(x)
                                     .arg(y)
                                     .arg(Rgb(pixel), Rgb(first));
                }
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 6).join(QStringLiteral("; "))));
    }

    // The window is made taller while the hint of a button of the bar shows
    // over the top of the playing spectrum; once the hint has gone, the part
    // of the bar where it lay (below the moving title) shows what it showed
    // before. The pointer rests on the button, as a person's does when the
    // window is sized with the keyboard.
    void nothingLeftOfAHint_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("compact button") << "obMinimiz";
        QTest::newRow("quality button") << "hitqulity";
    }
    void nothingLeftOfAHint() {
        QFETCH(QString, button);
        auto* hinted = main->findChild<QPushButton*>(button);
        QVERIFY(hinted);
        PlayLowTone(player.Id(QStringLiteral("Deep Bass")));
        if (QTest::currentTestFailed())
            return;
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main, bound::kWindowMs));
        const QSize size = main->size();
        const int taller = size.height() == 550 ? 600 : 550;
        QVERIFY(XDo({XMoveTo(XPoint(main->panChannel))}));
        const QPoint place = XPlace(main);
        // The bar below the moving title.
        const int belowTitle = main->Titles->mapTo(main, QPoint(0, main->Titles->height())).y();
        const int barEnd = main->barpanel->mapTo(main, QPoint(0, main->barpanel->height())).y();
        const QRect bar(0, belowTitle, main->width(), barEnd - belowTitle);
        const QImage before = SettledAt(bar.translated(place));

        HintRectangle* hint = HintRect();
        QVERIFY(XDo({XMoveTo(XPoint(hinted))}));
        QTRY_VERIFY_WITH_TIMEOUT(hint->isVisible(), bound::kWindowMs);
        const QRect area = hint->geometry().adjusted(-2, 0, 2, 2) & bar;
        QVERIFY(area.height() > 4);
        QVERIFY(XDo({QStringLiteral("windowsize %1 %2 %3")
                         .arg(XWindowOf(main))
                         .arg(size.width())
                         .arg(taller)}));
        QTRY_COMPARE_WITH_TIMEOUT(main->height(), taller, bound::kWindowMs);
        // The hint goes when its time is up.
        QVERIFY(hint->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!hint->isVisible(), bound::kWindowMs);
        QStringList changed;
        const bool clean = QTest::qWaitFor(
            [&] {
                changed = Changed(before.copy(area.translated(-bar.topLeft())),
                                  XShownAt(area.translated(place)), area.topLeft());
                return changed.isEmpty();
            },
            bound::kWindowMs);
        QVERIFY(XDo({XMoveTo(XPoint(main->panChannel))}));
        main->resize(size); // set-up of the next rows
        QVERIFY2(clean, qPrintable(QStringLiteral("%1 pixels of %2,%3 %4x%5 changed: ")
                                       .arg(changed.size())
                                       .arg(area.x())
                                       .arg(area.y())
                                       .arg(area.width())
                                       .arg(area.height()) +
                                   changed.mid(0, 6).join(QStringLiteral("; "))));
    }

    void cleanupTestCase() {
        player.Stop();
        StopTrayHost(trayer);
    }
};

int main(int argc, char** argv) {
    return RunDemoPlayerTest<DrawnWholeTest>(argc, argv);
}

#include "test_drawn_whole.moc"
