// The player bar of the main window with the real engine and a tone station
// served on loopback: mute and unmute, the volume keys, the quality list
// reopening the station at its other address, the spectrum picture while the
// tone plays, the title marquee of a long title, the video search address,
// a station that keeps dropping, and the hot keys, a Russian keyboard layout
// included.
#include "AudioTestConfig.h"
#include "CatalogueFixtures.h"
#include "DeadAddress.h"
#include "IcyServer.h"
#include "LoopbackHttpServer.h"
#include "PrivateUser.h"
#include "RealInput.h"
#include "WaitBounds.h"
#include "audio/AudioLibrary.h"
#include "logic/engine/ReopenSchedule.h"
#include "platform/UrlOpener.h"
#include "windows/Forms.h"
#include "windows/PlayerWindows.h"
#include "windows/common/StyleBook.h"
#include "windows/main/FMain.h"
#include "windows/main/SpectrumBars.h"
#include "windows/main/StationListBox.h"
#include "windows/main/StationListModel.h"
#include "windows/main/TitleStrip.h"
#include "windows/small/FHotKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace wavelux;
using namespace wavelux::test;

namespace {

const char* kRuPath = "/player/listradio_zip/list_russian/list_ru.zip";
constexpr QRgb kBar = 0xFFADADAD;
// 3000 Hz in 256 samples at 44.1 or 48 kHz: FFT bin 17 or 16, bar 12 or 11.
constexpr int kToneHz = 3000;
constexpr int kToneBar = 12;

// Tells of each event of one type that reaches the objects it watches.
class EventSpy : public QObject {
public:
    EventSpy(QEvent::Type type, std::function<void(QObject*)> seen)
        : type_(type)
        , seen_(std::move(seen)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == type_)
            seen_(watched);
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type_;
    std::function<void(QObject*)> seen_;
};

// What the X server shows of `area` (in `widget`'s coordinates; all of it
// when not given) in the widget's top-level window.
QImage ShownPixels(const QWidget* widget, std::optional<QRect> area = std::nullopt) {
    const QWidget* top = widget->window();
    const QRect part = area.value_or(widget->rect());
    return top->screen()
        ->grabWindow(top->winId())
        .toImage()
        .copy(QRect(widget->mapTo(top, part.topLeft()), part.size()));
}

int BarPixels(const QImage& picture) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += picture.pixel(x, y) == kBar;
    return count;
}

} // namespace

class PlayerBarWindowTest : public QObject {
    Q_OBJECT

public:
    PlayerBarWindowTest(LoopbackHttpServer& catalogueHost, IcyServer& streams)
        : catalogueHost(catalogueHost)
        , streams(streams) {}

private:
    LoopbackHttpServer& catalogueHost;
    IcyServer& streams;
    QTemporaryDir work;
    std::unique_ptr<PlayerWindows> windows;
    TMain* main = nullptr;

    int Requests(const char* path) const {
        return int(streams.requestsFor(QString::fromLatin1(path)).size());
    }
    ActiveState State() const {
        return main->Engine().Audio().ChannelIsActive(main->Engine().StreamHandle());
    }
    bool WaitForPlaying() const {
        return QTest::qWaitFor([this] { return State() == ActiveState::Playing; },
                               bound::kOpeningMs);
    }

    void ShowLevels(const SpectrumLevelArray& levels) { main->Image1->SetLevels(levels); }

    // Plays catalogue station `index` with a double click on its row.
    void DoubleClickStation(int index) {
        const auto& entries = main->channelRows->Entries();
        int row = -1;
        for (size_t at = 0; at < entries.size(); ++at)
            if (entries[at].kind == StationListModel::Kind::Channel && entries[at].index == index)
                row = int(at);
        QVERIFY(row >= 0);
        const QRect rect = main->lChannel->visualRect(main->channelRows->index(row));
        DoubleClick(main->lChannel->viewport(), rect.center() - QPoint(60, 0));
    }
    // Both halves of the marquee say that nothing plays.
    bool ShowsNotPlaying() const {
        return main->Titles->Text(TitleStrip::First) == QLatin1String("not playing") &&
               main->Titles->Text(TitleStrip::Second) == QLatin1String("not playing");
    }

    // Picks entry `index` of the quality list with the mouse.
    void ChooseQuality(int index) {
        main->cbQuality->showPopup();
        QAbstractItemView* view = main->cbQuality->view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window(), bound::kWindowMs));
        const QRect rect = view->visualRect(view->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QVERIFY(QTest::qWaitFor([view] { return !view->isVisible(); }, bound::kWindowMs));
    }

    // A key release as the window system delivers it: to the widget with the
    // keyboard, from where it travels up to the window.
    void Release(int key, Qt::KeyboardModifiers modifiers, const QString& text,
                 quint32 scanCode = 0) {
        QKeyEvent event(QEvent::KeyRelease, key, modifiers, scanCode, 0, 0, text);
        QWidget* target = QApplication::focusWidget();
        QApplication::sendEvent(target ? target : main, &event);
    }

    // Repaints every widget of the main window and waits until each of
    // `watched` painted: an update of the window alone leaves its opaque
    // children as they are.
    bool RepaintWhole(std::initializer_list<QWidget*> watched) const {
        QSet<QObject*> painted;
        EventSpy spy(QEvent::Paint, [&painted](QObject* widget) { painted.insert(widget); });
        for (QWidget* widget : watched)
            widget->installEventFilter(&spy);
        main->update();
        for (QWidget* widget : main->findChildren<QWidget*>())
            widget->update();
        return QTest::qWaitFor(
            [&] {
                return std::all_of(watched.begin(), watched.end(),
                                   [&](QWidget* widget) { return painted.contains(widget); });
            },
            bound::kWindowMs);
    }

    void FocusSearchBox(bool typing) {
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main, bound::kWindowMs));
        if (typing) {
            main->panSerch->show();
            main->Edit1->setFocus();
            QVERIFY(QTest::qWaitFor([this] { return main->Edit1->hasFocus(); }, bound::kWindowMs));
        } else if (QWidget* focus = QApplication::focusWidget()) {
            focus->clearFocus();
        }
        QCOMPARE(qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr, typing);
    }

private slots:
    void initTestCase() {
        CatalogueFixture catalogue;
        StationFixture tone;
        tone.title = QStringLiteral("Tone FM");
        tone.img.clear();
        tone.url_hi = streams.url(QStringLiteral("/hi"));
        tone.url_med = streams.url(QStringLiteral("/med"));
        tone.url_low = streams.url(QStringLiteral("/low"));
        StationFixture dead;
        dead.title = QStringLiteral("Dead FM");
        dead.img.clear();
        dead.url_hi = dead.url_med = dead.url_low = DeadLoopbackAddress();
        StationFixture drops;
        drops.title = QStringLiteral("Drops FM");
        drops.img.clear();
        drops.url_hi = drops.url_med = drops.url_low = streams.url(QStringLiteral("/drops"));
        catalogue.channels = {tone, dead, drops};
        catalogue.genres = {{"1", "Pop"}};
        catalogue.countries = {{"1", "Россия"}};
        const QString path = work.filePath(QStringLiteral("catalogue.zip"));
        QVERIFY(MakeZip(path, {{QStringLiteral("list.xml"), CatalogueXml(catalogue)}}, "1234567"));
        QFile archive(path);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        catalogueHost.setBody(kRuPath, archive.readAll());

        windows = std::make_unique<PlayerWindows>(nullptr);
        main = &windows->main();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main, bound::kWindowMs));
        QVERIFY(QTest::qWaitFor([this] { return !main->Timer3.isActive(); }, bound::kRequestMs));
        QCOMPARE(main->c_channels.size(), size_t(3));
        QCOMPARE(main->CurrentQuality, 1);
    }

    // A double click on a station that cannot be opened: after the failed
    // tries the strip shows the status text whole, before any title was laid out.
    void aStationThatCannotBeOpenedSaysSo() {
        const QSignalSpy statuses(&main->Engine(), &PlaybackEngine::Status);
        DoubleClickStation(1);
        const TitleStrip& strip = *main->Titles;
        QVERIFY(QTest::qWaitFor(
            [&strip] { return strip.Text(TitleStrip::First) == QLatin1String("not playing"); },
            bound::kOpeningMs));
        // The later tries set it again; it stays.
        const auto failedTries = [&statuses] {
            return std::count_if(statuses.begin(), statuses.end(),
                                 [](const QList<QVariant>& status) { return status[0] == 1; });
        };
        QVERIFY(QTest::qWaitFor([&] { return failedTries() == PlaybackEngine::kTries; },
                                bound::kOpeningMs));
        QCOMPARE(strip.Text(TitleStrip::First), QStringLiteral("not playing"));
        QVERIFY(strip.isVisible() && strip.Shown(TitleStrip::First));
        QVERIFY(strip.LabelWidth(TitleStrip::First) >=
                strip.fontMetrics().horizontalAdvance(QStringLiteral("not playing")));
        // Its letters are on the screen, in the strip's clear middle.
        QVERIFY(PostedEventsHandled());
        const QRect text = strip.LabelRect(TitleStrip::First) & QRect(50, 0, 93, 16);
        QVERIFY(!text.isEmpty());
        const QImage shot = ShownPixels(&strip, text);
        int letters = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                letters += qGray(shot.pixel(x, y)) < 200;
        QVERIFY2(letters > 20, qPrintable(QString::number(letters)));
    }

    // A fixed spectrum and title as the window shows them on the X server,
    // the title at two moments of its run; saved to $WAVELUX_PLAYERBAR_SHOT
    // when that is set, so pictures of two builds can be compared pixel by pixel.
    void frozenSpectrumAndTitlePicture() {
        main->Timer1.stop();
        main->Timer2.stop();
        SpectrumLevelArray levels{};
        for (int bar = 0; bar < kSpectrumBarCount; ++bar)
            levels[size_t(bar)] = (bar * 7) % 31;
        ShowLevels(levels);
        main->OnPlayerStatus(PlayerStatus::NewTitle, 0,
                             QStringLiteral("Wavelux - Замёрзший заголовок 42"));
        QImage shot(main->barpanel->size().width(), main->barpanel->height() * 2,
                    QImage::Format_ARGB32);
        QPainter painter(&shot);
        for (int part = 0; part < 2; ++part) {
            for (int tick = 0; tick < (part == 0 ? 30 : 170); ++tick)
                main->Timer2Timer();
            QVERIFY(PostedEventsHandled());
            painter.drawImage(QPoint(0, part * main->barpanel->height()),
                              ShownPixels(main->barpanel));
        }
        painter.end();
        if (const QString path = qEnvironmentVariable("WAVELUX_PLAYERBAR_SHOT"); !path.isEmpty())
            QVERIFY(shot.save(path));
        // The bars stand in the picture, the gaps between them stay empty.
        const QRect spectrum =
            QRect(main->Image1->mapTo(main->barpanel, QPoint()), main->Image1->size()) &
            QRect(QPoint(), main->barpanel->size());
        int barPixels = 0;
        for (int x = 0; x < spectrum.width(); ++x)
            for (int y = 0; y < spectrum.height(); ++y)
                barPixels += shot.pixel(spectrum.left() + x, spectrum.top() + y) == kBar;
        // A bar stands on y = 31, two rows below the picture.
        int expected = 0;
        for (int level : levels)
            expected += 5 * std::max(0, level - 2);
        QCOMPARE(barPixels, expected);
        main->Timer1.start();
        main->Timer2.start();
    }

    void marqueeOfALongTitle() {
        main->Timer2.stop();
        main->OnPlayerStatus(PlayerStatus::NewTitle, 0,
                             QStringLiteral("Очень длинное название трека: Artist feat. "
                                            "Somebody Else - Extended Version"));
        const TitleStrip& strip = *main->Titles;
        const int width = strip.LabelWidth(TitleStrip::First);
        QCOMPARE(width, strip.fontMetrics().horizontalAdvance(strip.Text(TitleStrip::First)) + 50);
        QVERIFY2(width >= 130, qPrintable(QString::number(width)));
        QCOMPARE(strip.LabelWidth(TitleStrip::Second), width);
        QVERIFY(strip.isVisible() && strip.Shown(TitleStrip::First) &&
                strip.Shown(TitleStrip::Second));

        int tick = 0;
        auto runTo = [&](int until) {
            while (tick < until) {
                main->Timer2Timer();
                ++tick;
            }
        };
        auto positions = [&strip] {
            return QPair<int, int>(strip.Place(TitleStrip::First).offset,
                                   strip.Place(TitleStrip::Second).offset);
        };
        runTo(1);
        QCOMPARE(positions(), qMakePair(27, 210));
        // Title2 enters once Title's tail is nearer than 103 to the left side.
        const int enters = width - 74;
        runTo(enters - 1);
        QCOMPARE(positions(), qMakePair(28 - (enters - 1), 210));
        runTo(enters);
        QCOMPARE(positions(), qMakePair(28 - enters, 209));
        // Title parks once it has left the area completely.
        runTo(width + 28);
        QCOMPARE(positions().first, -width);
        runTo(width + 29);
        QCOMPARE(positions().first, 210);
        QVERIFY(!strip.Place(TitleStrip::First).moving);
        // ...and comes back once Title2's tail is nearer than 130.
        const int returns = enters + 80 + width;
        runTo(returns);
        QCOMPARE(positions(), qMakePair(210, 210 - (returns - enters + 1)));
        QVERIFY(strip.Place(TitleStrip::First).moving);
        runTo(returns + 1);
        QCOMPARE(positions().first, 209);

        // An empty title does not move.
        main->Titles->SetText(TitleStrip::First, QString());
        const auto still = positions();
        main->Timer2Timer();
        QCOMPARE(positions(), still);

        // The timer drives it: a new title starts moving by itself.
        main->Timer2.start();
        main->OnPlayerStatus(PlayerStatus::NewTitle, 0, QStringLiteral("Short"));
        QVERIFY(QTest::qWaitFor([&strip] { return strip.Place(TitleStrip::First).offset < 20; },
                                bound::kWindowMs));
    }

    // The strip draws its texts from pictures and shaped layouts; what it shows
    // is what drawing the two texts plainly shows, at every step of the run,
    // where the labels overlap too.
    void titleStripDrawsAsPlainText_data() {
        // Every step is compared: the labels overlap in several ways in a lap.
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("steps");
        QTest::newRow("a long title, overlapping while parked")
            << QStringLiteral("Очень длинное название трека: Artist feat. Somebody - Version")
            << 900;
        QTest::newRow("a short title") << QStringLiteral("Short") << 400;
        QTest::newRow("two lines") << QStringLiteral("Line one\nline two") << 50;
        QTest::newRow("right-to-left letters") << QStringLiteral("שלום - Hello عالم") << 400;
    }

    void titleStripDrawsAsPlainText() {
        QFETCH(QString, title);
        QFETCH(int, steps);
        main->Timer2.stop();
        main->OnPlayerStatus(PlayerStatus::NewTitle, 0, title);
        TitleStrip& strip = *main->Titles;
        for (int step = 0; step <= steps; ++step) {
            if (step > 0)
                strip.Step();
            QImage shown(strip.size(), QImage::Format_ARGB32_Premultiplied);
            shown.fill(Qt::transparent);
            strip.render(&shown);
            QImage plain(strip.size(), QImage::Format_ARGB32_Premultiplied);
            plain.fill(Qt::white);
            QPainter painter(&plain);
            painter.setFont(strip.font());
            painter.setPen(QColor(0x70, 0x6D, 0x6D));
            for (TitleStrip::Label label : {TitleStrip::Second, TitleStrip::First}) {
                if (!strip.Shown(label) || strip.Text(label).isEmpty())
                    continue;
                painter.save();
                painter.setClipRect(strip.LabelRect(label));
                painter.drawText(strip.LabelRect(label),
                                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight,
                                 strip.Text(label));
                painter.restore();
            }
            painter.end();
            QVERIFY2(shown == plain, qPrintable(QStringLiteral("after %1 steps").arg(step)));
        }
        main->Timer2.start();
    }

    // A frame of the marquee and the playing marker repaints only what moved:
    // the title bar and the list then show what a repaint of the whole
    // window shows.
    void marqueeAndMarkerFramesMatchAWholeRepaint() {
        main->Timer1.stop();
        main->Timer2.stop();
        main->setact(0, QStringLiteral("FChannels"));
        main->OnPlayerStatus(PlayerStatus::NewTitle, 0,
                             QStringLiteral("Artist feat. Somebody - A Title Long Enough To Run"));
        StationListBox& list = *main->lChannel;
        const auto pixels = [&] {
            return std::pair{ShownPixels(list.viewport()), ShownPixels(main->bgtitlebar)};
        };
        // The pointer over the playing row (its hover fill lies under the
        // marker), then away from the list.
        QModelIndex playing;
        for (int row = 0; row < list.model()->rowCount() && !playing.isValid(); ++row)
            if (list.model()->index(row, 0).data(StationListModel::ActiveRole).toBool())
                playing = list.model()->index(row, 0);
        QVERIFY(playing.isValid());
        // The row's hot look is painted after the pointer came: let it land
        // before the frames are compared.
        const auto pointerTo = [&](QWidget* place, QPoint at) {
            MoveTo(place, at);
            QVERIFY(PostedEventsHandled());
        };
        pointerTo(list.viewport(), list.visualRect(playing).center());
        for (int frame = 0; frame < 400; ++frame) {
            if (frame == 200)
                pointerTo(main->bgEqual, main->bgEqual->rect().center());
            main->Timer2Timer();
            QVERIFY(PostedEventsHandled()); // each frame painted on its own
            if (frame % 37 != 36)
                continue;
            const auto frames = pixels();
            QVERIFY(RepaintWhole({main->Titles, list.viewport()}));
            const auto whole = pixels();
            QVERIFY2(frames.first == whole.first, qPrintable(QString("list, frame %1").arg(frame)));
            QVERIFY2(frames.second == whole.second,
                     qPrintable(QString("title, frame %1").arg(frame)));
        }
        main->unsetactivchannel();
        main->Timer1.start();
        main->Timer2.start();
    }

    // The list and the spectrum paint over kept pictures of what lies beneath
    // them. Below the last row, and where no bar stands, the window shows just
    // what it shows with them hidden, also after the window grew (its body's
    // gradient follows its height); rows scrolled by the wheel show what a
    // repaint of everything shows.
    void paintsOverWhatLiesBeneath() {
        main->Timer1.stop();
        main->Timer2.stop();
        main->setact(0, QStringLiteral("FChannels"));
        StationListBox& list = *main->lChannel;
        QWidget* viewport = list.viewport();
        const QSize before = main->size();
        const auto markerFrames = [this] {
            for (int tick = 0; tick < 3; ++tick)
                main->Timer2Timer();
            QVERIFY(PostedEventsHandled());
        };
        const auto belowTheRows = [&] {
            const QModelIndex last = list.model()->index(list.model()->rowCount() - 1, 0);
            const int top = list.visualRect(last).bottom() + 1;
            return QRect(0, top, viewport->width(), viewport->height() - top);
        };
        // What the window shows of `area` of `shown` with `hidden` hidden.
        const auto beneath = [](QWidget* hidden, QWidget* shown, const QRect& area) {
            hidden->hide();
            const bool painted = PostedEventsHandled();
            const QImage pixels = painted ? ShownPixels(shown, area) : QImage();
            hidden->show();
            return PostedEventsHandled() ? pixels : QImage();
        };
        for (int grown : {0, 90}) {
            if (grown > 0) {
                main->resize(before.width(), before.height() + grown);
                QTRY_COMPARE_WITH_TIMEOUT(main->height(), before.height() + grown,
                                          bound::kWindowMs);
            }
            markerFrames();
            QVERIFY(viewport->testAttribute(Qt::WA_OpaquePaintEvent));
            const QRect area = belowTheRows();
            QVERIFY2(area.height() > 40, qPrintable(QString::number(area.height())));
            QVERIFY2(ShownPixels(viewport, area) == beneath(&list, viewport, area),
                     qPrintable(QString("list, grown by %1").arg(grown)));

            SpectrumLevelArray levels;
            levels.fill(20);
            ShowLevels(levels);
            ShowLevels(SpectrumLevelArray{});
            QVERIFY(PostedEventsHandled());
            QVERIFY(main->Image1->testAttribute(Qt::WA_OpaquePaintEvent));
            QVERIFY2(ShownPixels(main->Image1) ==
                         beneath(main->Image1, main->Image1, main->Image1->rect()),
                     qPrintable(QString("spectrum, grown by %1").arg(grown)));
            // Hiding them let the pictures go: they are taken again at this
            // size, before the window grows.
            markerFrames();
            ShowLevels(SpectrumLevelArray{});
        }

        // Enough rows to scroll: the two stations many times over.
        const std::vector<StationListModel::Entry> entries = main->channelRows->Entries();
        std::vector<StationListModel::Entry> many;
        for (int copy = 0; copy < 12; ++copy)
            many.insert(many.end(), entries.begin(), entries.end());
        main->channelRows->SetEntries(many);
        markerFrames();
        QScrollBar* bar = list.verticalScrollBar();
        QVERIFY(bar->maximum() > 100);
        MoveTo(viewport, QPoint(viewport->width() / 2, 10));
        for (int notch = 1; notch <= 3; ++notch) {
            const int from = bar->value();
            Wheel(viewport, -1);
            QTRY_VERIFY_WITH_TIMEOUT(bar->value() > from, bound::kWindowMs);
            markerFrames();
            const QImage frames = ShownPixels(viewport);
            QVERIFY(RepaintWhole({viewport}));
            QVERIFY2(frames == ShownPixels(viewport), qPrintable(QString("notch %1").arg(notch)));
        }
        main->channelRows->SetEntries(entries);
        main->resize(before);
        QTRY_COMPARE_WITH_TIMEOUT(main->size(), before, bound::kWindowMs);
        main->unsetactivchannel();
        main->Timer1.start();
        main->Timer2.start();
    }

    // The video button over the marquee keeps pictures of its looks: the
    // pointer over it still shows the hover look, and leaving it the plain one.
    void videoButtonHoverLook() {
        main->Timer1.stop();
        main->Timer2.stop();
        QWidget* button = main->youtube;
        const auto pixels = [button] {
            return ShownPixels(button);
        };
        MoveTo(main->bgEqual);
        QTRY_VERIFY_WITH_TIMEOUT(!button->underMouse(), bound::kWindowMs);
        QVERIFY(PostedEventsHandled());
        const QImage plain = pixels();
        for (int round = 0; round < 2; ++round) {
            MoveTo(button);
            QTRY_VERIFY_WITH_TIMEOUT(button->underMouse(), bound::kWindowMs);
            QTRY_VERIFY_WITH_TIMEOUT(pixels() != plain, bound::kWindowMs);
            MoveTo(main->bgEqual);
            QTRY_VERIFY_WITH_TIMEOUT(!button->underMouse(), bound::kWindowMs);
            QTRY_COMPARE_WITH_TIMEOUT(pixels(), plain, bound::kWindowMs);
        }
        main->Timer1.start();
        main->Timer2.start();
    }

    void videoSearchAddress_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("blanks, plus, ampersand, slash")
            << QStringLiteral("AC/DC + Friends & Co")
            << QByteArray("AC%2FDC%20%2B%20Friends%20%26%20Co");
        QTest::newRow("Cyrillic as UTF-8, upper-case hex")
            << QStringLiteral("Привет – ёж")
            << QByteArray("%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82%20%E2%80%93%20%D1%91%D0%B6");
        QTest::newRow("query and fragment marks")
            << QStringLiteral("a=b?c#d;e") << QByteArray("a%3Db%3Fc%23d%3Be");
        QTest::newRow("a status text")
            << QStringLiteral("buffering - 50%") << QByteArray("buffering%20-%2050%25");
        QTest::newRow("unreserved characters stay")
            << QStringLiteral("A-z_0.9~") << QByteArray("A-z_0.9~");
    }

    void videoSearchAddress() {
        QFETCH(QString, title);
        QFETCH(QByteArray, query);
        RecordingUrlOpener opener;
        ScopedInstance<UrlOpener> useOpener(opener);
        main->Titles->SetText(TitleStrip::First, title);
        QTest::mouseClick(main->youtube, Qt::LeftButton);
        QCOMPARE(opener.opened.size(), 1);
        QCOMPARE(opener.opened[0].toEncoded(),
                 QByteArray("http://video.example:8081/results?search_query=") + query);
    }

    void muteAndUnmute() {
        main->volbar->setValue(70);
        QTest::mouseClick(main->obvoloff, Qt::LeftButton);
        QCOMPARE(main->volbar->value(), 0);
        QCOMPARE(main->volslide->value(), 0);
        QCOMPARE(main->VolumeBeforeMute, 70.0f);
        QVERIFY(main->obvol->isVisible() && !main->obvoloff->isVisible());

        QTest::mouseClick(main->obvol, Qt::LeftButton);
        QCOMPARE(main->volbar->value(), 70);
        QCOMPARE(main->volslide->value(), 70);
        QVERIFY(!main->obvol->isVisible() && main->obvoloff->isVisible());

        // Moving the slider while muted turns the sound on; the next mute
        // keeps the new value.
        QTest::mouseClick(main->obvoloff, Qt::LeftButton);
        main->volbar->setValue(40);
        QVERIFY(!main->obvol->isVisible() && main->obvoloff->isVisible());
        QCOMPARE(main->volslide->value(), 40);
        QCOMPARE(main->VolumeBeforeMute, 70.0f);
        QTest::mouseClick(main->obvoloff, Qt::LeftButton);
        QCOMPARE(main->VolumeBeforeMute, 40.0f);
        QTest::mouseClick(main->obvol, Qt::LeftButton);
        QCOMPARE(main->volbar->value(), 40);
        main->volbar->setValue(100);
    }

    void volumeKeys_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("typing");
        QTest::addColumn<int>("volume");
        QTest::newRow("up at the top") << 100 << int(Qt::Key_Up) << false << 100;
        QTest::newRow("up") << 50 << int(Qt::Key_Up) << false << 55;
        QTest::newRow("up near the top") << 98 << int(Qt::Key_Up) << false << 100;
        QTest::newRow("down") << 50 << int(Qt::Key_Down) << false << 45;
        QTest::newRow("down at the bottom") << 0 << int(Qt::Key_Down) << false << 0;
        QTest::newRow("down near the bottom") << 3 << int(Qt::Key_Down) << false << 0;
        QTest::newRow("down in the search box") << 50 << int(Qt::Key_Down) << true << 45;
        QTest::newRow("left is no volume key") << 50 << int(Qt::Key_Left) << false << 50;
    }

    void volumeKeys() {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(bool, typing);
        QFETCH(int, volume);
        FocusSearchBox(typing);
        main->volbar->setValue(start);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(typing ? QApplication::focusWidget() : main, &press);
        QCOMPARE(main->volbar->value(), volume);
        QCOMPARE(main->volslide->value(), volume);
        main->volbar->setValue(100);
        main->panSerch->hide();
    }

    void qualitySwitchReopensAtTheOtherAddress() {
        main->volbar->setValue(100);
        main->playchan(0, main->CurrentQuality);
        QVERIFY(WaitForPlaying());
        QCOMPARE(Requests("/med"), 1);
        const AudioHandle medium = main->Engine().StreamHandle();

        ChooseQuality(2);
        QCOMPARE(main->CurrentQuality, 2);
        QCOMPARE(main->cbQuality->currentIndex(), 2);
        QVERIFY(QTest::qWaitFor([this] { return Requests("/low") == 1; }, bound::kOpeningMs));
        QVERIFY(WaitForPlaying());
        QVERIFY(main->Engine().StreamHandle() != medium);
        QCOMPARE(Requests("/hi"), 0);
        QCOMPARE(Requests("/med"), 1);
    }

    void spectrumShowsTheToneWhilePlaying() {
        QCOMPARE(State(), ActiveState::Playing);
        QCOMPARE(main->Image1->Picture().size(), QSize(165, 29));
        QVERIFY(QTest::qWaitFor([this] { return BarPixels(main->Image1->Picture()) > 0; },
                                bound::kOpeningMs));
        // The tone's bar stands; bars far from it stay down.
        QVERIFY(QTest::qWaitFor(
            [this] {
                const auto& levels = main->Image1->Levels();
                for (int bar = 0; bar < kSpectrumBarCount; ++bar)
                    if (std::abs(bar - kToneBar) > 6 && levels[size_t(bar)] != 0)
                        return false;
                return levels[size_t(kToneBar)] > 0;
            },
            bound::kOpeningMs));
        const QImage picture = main->Image1->Picture();
        for (int x = 0; x < picture.width(); ++x)
            if (x % 6 == 5)
                for (int y = 0; y < picture.height(); ++y)
                    QVERIFY2(qAlpha(picture.pixel(x, y)) == 0, "a gap between bars is painted");
    }

    void pausedKeepsItsQualityAndItsPicture() {
        const AudioHandle low = main->Engine().StreamHandle();
        FocusSearchBox(false);
        Release(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QVERIFY(!main->obPlayPause->isChecked());
        QCOMPARE(State(), ActiveState::Paused);
        const QImage frozen = main->Image1->Picture();
        const QSignalSpy spectrumTicks(&main->Timer1, &QTimer::timeout);
        QVERIFY(QTest::qWaitFor([&spectrumTicks] { return spectrumTicks.size() >= 4; },
                                bound::kWindowMs));
        QCOMPARE(main->Image1->Picture(), frozen);

        // While paused a new quality is only stored.
        ChooseQuality(0);
        QCOMPARE(main->CurrentQuality, 0);
        QTest::qWait(300); // no request: nothing to wait for but a while
        QCOMPARE(Requests("/hi"), 0);

        // Play/pause resumes the paused stream, at its old quality.
        FocusSearchBox(false);
        Release(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QVERIFY(main->obPlayPause->isChecked());
        QCOMPARE(State(), ActiveState::Playing);
        QCOMPARE(main->Engine().StreamHandle(), low);
        QTest::qWait(300); // no new request: nothing to wait for but a while
        QCOMPARE(Requests("/hi"), 0);
        QCOMPARE(Requests("/low"), 1);
    }

    void closingTheListWithoutAChoiceShowsTheQualityInUse() {
        main->cbQuality->showPopup();
        QVERIFY(QTest::qWaitForWindowExposed(main->cbQuality->view()->window(), bound::kWindowMs));
        main->cbQuality->setCurrentIndex(1); // moved over, not clicked
        main->cbQuality->hidePopup();
        QCOMPARE(main->cbQuality->currentIndex(), main->CurrentQuality);
        QCOMPARE(main->CurrentQuality, 0);
        QCOMPARE(Requests("/med"), 1);
        main->obStopClick();
        QCOMPARE(State(), ActiveState::Stopped);
    }

    void hotKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("scanCode");
        QTest::addColumn<bool>("typing");
        QTest::addColumn<QString>("effect");
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        auto row = [](const char* name, int key, int modifiers, const char* text, quint32 scan,
                      bool typing, const char* effect) {
            QTest::newRow(name) << key << modifiers << QString::fromUtf8(text) << scan << typing
                                << QString::fromLatin1(effect);
        };
        row("F1", Qt::Key_F1, 0, "", 75, false, "hot-key list");
        row("Shift+F1 in the search box", Qt::Key_F1, shift, "", 75, true, "hot-key list");
        row("space", Qt::Key_Space, 0, " ", 65, false, "play/pause");
        row("space in the search box", Qt::Key_Space, 0, " ", 65, true, "");
        row("v", Qt::Key_V, 0, "v", 55, false, "mute");
        row("V", Qt::Key_V, shift, "V", 55, false, "");
        row("v in the search box", Qt::Key_V, 0, "v", 55, true, "");
        row("Russian м on the v key", 0x41C, 0, "м", 55, false, "");
        row("Ctrl+P", Qt::Key_P, ctrl, "\x10", 33, false, "settings");
        row("Ctrl+Shift+P", Qt::Key_P, ctrl | shift, "\x10", 33, false, "settings");
        row("Ctrl+P in the search box", Qt::Key_P, ctrl, "\x10", 33, true, "settings");
        row("Russian layout Ctrl+P", 0x417, ctrl, "з", 33, false, "settings");
        row("Russian layout Ctrl+P in the search box", 0x417, ctrl, "з", 33, true, "settings");
        row("P alone", Qt::Key_P, 0, "p", 33, false, "");
        row("Russian з alone", 0x417, 0, "з", 33, false, "");
        row("Ctrl+R", Qt::Key_R, ctrl, "\x12", 27, false, "record");
        row("Russian layout Ctrl+R", 0x41A, ctrl, "к", 27, false, "record");
        row("Ctrl+F", Qt::Key_F, ctrl, "\x06", 41, false, "favourites");
        row("Russian layout Ctrl+Alt+F", 0x410, ctrl | Qt::AltModifier, "а", 41, false,
            "favourites");
        row("Ctrl+O", Qt::Key_O, ctrl, "\x0f", 32, false, "");
    }

    void hotKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(quint32, scanCode);
        QFETCH(bool, typing);
        QFETCH(QString, effect);
        // No station: play/pause only changes the button's look.
        main->ActiveChannel = {};
        FocusSearchBox(typing);
        QWidget* hotKeyList = Forms::HotKeys;
        hotKeyList->hide();
        const bool played = main->obPlayPause->isChecked();
        const bool settings = main->obCfg->isChecked();
        const bool favourites = main->panIzb->isVisibleTo(main);
        QSignalSpy recon(main->obRecon, &QPushButton::clicked);
        QSignalSpy rec(main->obRec, &QPushButton::clicked);

        Release(key, Qt::KeyboardModifiers(modifiers), text, scanCode);

        QStringList seen;
        if (hotKeyList->isVisible())
            seen << QStringLiteral("hot-key list");
        if (main->obPlayPause->isChecked() != played)
            seen << QStringLiteral("play/pause");
        if (main->obvol->isVisibleTo(main))
            seen << QStringLiteral("mute");
        if (main->obCfg->isChecked() != settings)
            seen << QStringLiteral("settings");
        if (recon.size() + rec.size() > 0)
            seen << QStringLiteral("record");
        if (main->panIzb->isVisibleTo(main) != favourites)
            seen << QStringLiteral("favourites");
        QCOMPARE(seen.join(u','), effect);
        QCOMPARE(recon.size() + rec.size(), int(effect == QLatin1String("record")));

        // Back to where the row started.
        hotKeyList->hide();
        if (main->obPlayPause->isChecked() != played)
            main->obPlayPause->click();
        if (main->obvol->isVisibleTo(main))
            main->obvolClick(main->obvol);
        if (main->obCfg->isChecked() != settings)
            main->obCfg->click();
        if (main->panIzb->isVisibleTo(main) != favourites)
            main->obFavoritesClick();
        main->panSerch->hide();
    }

    void ctrlRStopsARecordingThatRuns() {
        FocusSearchBox(false);
        main->obRecon->hide();
        main->obRec->show();
        QSignalSpy recon(main->obRecon, &QPushButton::clicked);
        QSignalSpy rec(main->obRec, &QPushButton::clicked);
        Release(Qt::Key_R, Qt::ControlModifier, QStringLiteral("\x12"), 27);
        QCOMPARE(rec.size(), 1);
        QCOMPARE(recon.size(), 0);
    }

    // A station whose connection is reset after its title: at each drop
    // neither half of the marquee keeps the title, and the bar goes on
    // showing the station as playing while it is opened again; the stop
    // button ends that at once. Played again, it drops until it is given up,
    // and the bar shows it stopped.
    void aStationThatKeepsDroppingEndsStopped() {
        const QSignalSpy statuses(&main->Engine(), &PlaybackEngine::Status);
        const auto seen = [&statuses](int code) {
            return std::count_if(
                statuses.begin(), statuses.end(),
                [code](const QList<QVariant>& status) { return status[0] == code; });
        };
        const auto& drops = main->c_channels[2];
        DoubleClickStation(2);
        QVERIFY(QTest::qWaitFor(
            [this] { return main->Titles->Text(TitleStrip::Second) == QLatin1String("Drops"); },
            bound::kOpeningMs));
        QVERIFY(QTest::qWaitFor([&] { return seen(4) == 1; }, bound::kOpeningMs));
        QVERIFY(ShowsNotPlaying());
        QVERIFY(main->obPlayPause->isChecked());
        QVERIFY(drops.active);

        const int asked = Requests("/drops");
        Click(main->obStop);
        QVERIFY(PostedEventsHandled());
        QVERIFY(!main->obPlayPause->isChecked());
        // Longer than the first pause: no reopening may follow, a fixed wait.
        QTest::qWait(2000);
        QCOMPARE(Requests("/drops"), asked);

        DoubleClickStation(2);
        const int allPausesMs =
            int(std::chrono::milliseconds(ReopenSchedule::kPauses[0] + ReopenSchedule::kPauses[1] +
                                          ReopenSchedule::kPauses[2])
                    .count());
        QVERIFY(QTest::qWaitFor([&] { return seen(5) == 1; }, allPausesMs + 4 * bound::kOpeningMs));
        QCOMPARE(seen(4), 1 + 3);
        QCOMPARE(Requests("/drops"), asked + 4);
        QVERIFY(ShowsNotPlaying());
        QVERIFY(!main->obPlayPause->isChecked());
        QVERIFY(!drops.active);
        QCOMPARE(main->Engine().StreamHandle(), AudioHandle(0));
    }

    void cleanupTestCase() { windows.reset(); }
};

int main(int argc, char** argv) {
    QTemporaryDir home;
    wavelux::test::UsePrivateUser(home.path());
    QApplication app(argc, argv);
    InstallStyleBook(app);
    const QJsonObject sounds{{"tone", Sound("mp3", kToneHz, 4, 0.5)}};
    QJsonObject routes;
    for (const char* path : {"/hi", "/med", "/low"})
        routes.insert(
            QString::fromLatin1(path),
            Stream("tone", "audio/mpeg",
                   {{"metaint", 8000},
                    {"icy_br", 128},
                    {"metadata", QJsonArray{Meta("at_byte", 0, "StreamTitle='Tone';")}}}));
    routes.insert(QStringLiteral("/drops"),
                  Stream("tone", "audio/mpeg",
                         {{"metaint", 8000},
                          {"icy_br", 128},
                          {"drop_after", 40000},
                          {"metadata", QJsonArray{Meta("at_byte", 0, "StreamTitle='Drops';")}}}));
    IcyServer streams(Config(sounds, routes), IcyServerScript());
    if (!streams.ok())
        return 1;
    LoopbackHttpServer catalogueHost;
    if (!UseSettings(home.path(), CatalogueSettings(catalogueHost.baseUrl()) +
                                      "[links]\nvideo_search=http://video.example:8081\n"))
        return 1;
    PlayerBarWindowTest test(catalogueHost, streams);
    return QTest::qExec(&test, argc, argv);
}

#include "test_playerbar_window.moc"
