// The main window's modes and the small windows on the offscreen platform:
// compact mode, the share strip and its addresses, hiding without a tray, the
// tray popup, the description and hot-key windows, the hints, the news row
// from a loopback host, and the search addresses.
#include "LoopbackHttpServer.h"
#include "PrivateUser.h"
#include "RealInput.h"
#include "WaitBounds.h"
#include "logic/InterfaceTexts.h"
#include "logic/SettingsValues.h"
#include "logic/links/ShareLinks.h"
#include "logic/news/NewsFetch.h"
#include "logic/news/NewsItems.h"
#include "platform/UrlOpener.h"
#include "windows/ApplyLanguage.h"
#include "windows/Forms.h"
#include "windows/PlayerWindows.h"
#include "windows/common/StyleBook.h"
#include "windows/main/CompactMode.h"
#include "windows/main/FMain.h"
#include "windows/main/StationListBox.h"
#include "windows/main/StationListModel.h"
#include "windows/main/StationRowDelegate.h"
#include "windows/main/TitleStrip.h"
#include "windows/main/Tray.h"
#include "windows/popups/ApplyHints.h"
#include "windows/popups/FMenutitle.h"
#include "windows/popups/Ftraymenu.h"
#include "windows/popups/HintPopups.h"
#include "windows/settings/FConfig.h"
#include "windows/settings/SettingsBulk.h"
#include "windows/small/FHotKeys.h"
#include "windows/small/FInfomy.h"
#include "windows/small/FSocsety.h"
#include "windows/small/RoundedPanel.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace wavelux;
namespace bound = wavelux::test::bound;
using wavelux::test::LoopbackHttpServer;

namespace {

// Set in main before the tests run; NewsXml reads it for the picture address, so it must not be
// null when that is called.
LoopbackHttpServer* server = nullptr;

// The id is inserted verbatim, which lets rows pass ids that are not numbers; the picture always
// points at /news.png on the loopback host.
QByteArray NewsXml(const QByteArray& id, const QByteArray& linkRu = "http://news.example/ru",
                   const QByteArray& linkEn = "https://news.example/en") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><news><id>" + id + "</id><title_news_ru>" +
           QStringLiteral("Новости").toUtf8() + "</title_news_ru><title_news_en>News " + id +
           "</title_news_en><text_news_ru>" + QStringLiteral("Текст").toUtf8() +
           "</text_news_ru><text_news_en>Text</text_news_en><link_ru>" + linkRu +
           "</link_ru><link_en>" + linkEn + "</link_en><img>" + server->baseUrl().toUtf8() +
           "/news.png</img></news>";
}

// An 8 by 8 picture of one colour; the news row test checks that pixel (0, 0) is blue.
QByteArray Png(QColor colour) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void Enter(QWidget* control) {
    // A synthetic enter at local (1, 1), sent straight to the control, so the hints run without a
    // real pointer on the offscreen platform.
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), control->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(control, &event);
}

void Leave(QWidget* control) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(control, &event);
}

// When `widget` was first shown, in ms on `clock`; -1 before.
class ShowTime : public QObject {
public:
    // Keeps the clock by reference, so the clock must outlive this filter; it may be started after
    // construction, as the hint test does.
    ShowTime(QWidget* widget, const QElapsedTimer& clock)
        : clock_(clock) {
        widget->installEventFilter(this);
    }
    qint64 at = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the first Show is recorded; later shows leave `at` unchanged.
        if (event->type() == QEvent::Show && at < 0)
            at = clock_.elapsed();
        // The event is passed on, never consumed.
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& clock_;
};

} // namespace

// All slots share one PlayerWindows and one main window; slots move and resize it and put panels
// back at their end, and the news slots rely on what earlier slots fetched and closed, so their
// order matters.
class SmallWindowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlayerWindows> windows;
    TMain* main = nullptr;
    // Records each address the player asks to open instead of opening it; installed as the
    // UrlOpener for the whole run by openerScope.
    RecordingUrlOpener opener;
    std::unique_ptr<ScopedInstance<UrlOpener>> openerScope;

    QByteArray Opened() {
        // Takes the most recent address out of the list, so a second call sees the one before;
        // empty when nothing was opened.
        return opener.opened.isEmpty() ? QByteArray() : opener.opened.takeLast().toEncoded();
    }

    void SetLanguage(const char* code) {
        SetLanguageCode(QString::fromLatin1(code));
        ApplyLanguage(false);
    }

private slots:
    void initTestCase() {
        // Installed before the windows are built so that any address they open goes to the
        // recorder.
        openerScope = std::make_unique<ScopedInstance<UrlOpener>>(opener);
        windows = std::make_unique<PlayerWindows>(nullptr);
        main = &windows->main();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main, bound::kWindowMs));
    }

    // Compact mode.
    void compactModeAndBack_data() {
        QTest::addColumn<bool>("favourites");
        QTest::addColumn<bool>("search");
        QTest::newRow("station list") << false << false;
        QTest::newRow("station list, search") << false << true;
        QTest::newRow("favourites") << true << false;
        QTest::newRow("favourites, search") << true << true;
    }

    void compactModeAndBack() {
        QFETCH(bool, favourites);
        QFETCH(bool, search);
        main->resize(main->width(), 520);
        // Favourites is chosen through its tag property and search through the checked state,
        // without clicking, so compact mode has to remember both.
        main->obFavorites->setProperty("tag", favourites ? 1 : 0);
        main->obSerch->setChecked(search);
        main->obMinimiz->click();
        QVERIFY(main->CompactMode);
        // Compact height is 99 while FullHeight keeps the 520 set above.
        QCOMPARE(main->height(), 99);
        QCOMPARE(main->FullHeight, 520);
        QCOMPARE(main->obMinimiz->property("tag").toInt(), 1);
        for (QWidget* panel :
             {main->panChannel, main->panSerch, main->panIzb, main->panFilters, main->Image2})
            QVERIFY2(panel->isHidden(), qPrintable(panel->objectName()));
        // The state saved while compact is the full height.
        SaveMainState();
        // Saving while compact stores the full height, 520, not 99.
        QCOMPARE(RegReadBool(QStringLiteral("sstate"), false), true);
        QCOMPARE(RegReadInteger(QStringLiteral("hheight"), 0), 520);

        main->obMinimiz->click();
        QVERIFY(!main->CompactMode);
        QCOMPARE(main->height(), 520);
        QCOMPARE(main->obMinimiz->property("tag").toInt(), 0);
        QCOMPARE(main->panChannel->isVisible(), !favourites);
        QCOMPARE(main->panFilters->isVisible(), !favourites);
        QCOMPARE(main->panIzb->isVisible(), favourites);
        QCOMPARE(main->panSerch->isVisible(), search);
        QVERIFY(main->Image2->isVisible());
        // Back in full mode the minimum height is 400 again.
        QCOMPARE(main->minimumHeight(), 400);
        // Undoes the row's favourites and search so that the next row starts from the plain
        // station list.
        main->obFavorites->setProperty("tag", 0);
        main->panIzb->hide();
        main->panChannel->show();
        main->panFilters->show();
        main->obSerch->setChecked(false);
        main->panSerch->hide();
    }

    void compactModeComesBackAtStart() {
        RegWriteBool(QStringLiteral("sstate"), true);
        RegWriteInteger(QStringLiteral("hheight"), 480);
        // A stored compact state with height 480 comes back compact at 99, and saving again keeps
        // 480.
        LoadMainState();
        QVERIFY(main->CompactMode);
        QCOMPARE(main->height(), 99);
        QCOMPARE(main->FullHeight, 480);
        QVERIFY(main->panChannel->isHidden());
        SaveMainState();
        QCOMPARE(RegReadInteger(QStringLiteral("hheight"), 0), 480);
        RegWriteBool(QStringLiteral("sstate"), false);
        RegWriteInteger(QStringLiteral("hheight"), 450);
        LoadMainState();
        QVERIFY(!main->CompactMode);
        QCOMPARE(main->height(), 450);
        QVERIFY(main->panChannel->isVisible());
        SaveMainState();
        QCOMPARE(RegReadBool(QStringLiteral("sstate"), true), false);
        QCOMPARE(RegReadInteger(QStringLiteral("hheight"), 0), 450);
    }

    // Hiding without a notification area.
    void hidingWithoutTrayMinimises() {
        // The offscreen platform has no notification area, which this slot needs.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        // Compact mode is switched on first so the restore can be checked to keep it.
        main->obMinimiz->click(); // compact first: it must come back compact
        // Without a tray, the hide button minimises the window instead of hiding it.
        main->obMin->click();
        QVERIFY(main->isMinimized());
        QVERIFY(!main->isHidden());
        QVERIFY(!TrayIcon() || !TrayIcon()->isVisible());
        main->RestoreFromTray();
        QVERIFY(!main->isMinimized());
        QVERIFY(main->isVisible());
        QVERIFY(main->CompactMode);
        QCOMPARE(main->height(), 99);
        main->obMinimiz->click();
        QVERIFY(!main->CompactMode);
    }

    // The share strip.
    void shareStripStandsOnTheMainWindow_data() {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("shownTop");
        QTest::addColumn<int>("movedTo"); // -1: not moved while shown
        QTest::addColumn<int>("hiddenTop");
        // A window at the top is moved down to 31 to make room for the strip and goes back to 0
        // when the strip hides; one already at 31 stays there when shown yet comes back to 0 when
        // hidden.
        QTest::newRow("at the top") << 0 << 31 << -1 << 0;
        // Moving the main window while the strip shows leaves it at the new place after hiding.
        QTest::newRow("at the top, moved meanwhile") << 0 << 31 << 200 << 200;
        QTest::newRow("lower") << 100 << 100 << -1 << 100;
        QTest::newRow("at 31") << 31 << 31 << -1 << 0;
    }

    void shareStripStandsOnTheMainWindow() {
        QFETCH(int, top);
        QFETCH(int, shownTop);
        QFETCH(int, movedTo);
        QFETCH(int, hiddenTop);
        TSocsety& strip = *Forms::Socsety;
        main->move(50, top);
        main->obSocseti->click();
        QVERIFY(main->obSocseti->isChecked());
        QCOMPARE(main->obSocseti->property("tag").toInt(), 1);
        QCOMPARE(main->y(), shownTop);
        QVERIFY(strip.isVisible());
        // The strip's body ends where the main window's body begins.
        const QRect body(strip.bg->mapTo(&strip, QPoint(0, 0)) + strip.pos(), strip.bg->size());
        QCOMPARE(body.bottom() + 1, main->y());
        // The strip stands 25 px right of the main window's left edge.
        QCOMPARE(strip.x(), main->x() + 25);
        if (movedTo >= 0) {
            main->move(50, movedTo);
            // After the main window moves, the strip's bottom edge must still sit on its top edge.
            QCOMPARE(strip.y() + strip.height(), movedTo);
        }
        main->obSocseti->click();
        QVERIFY(!strip.isVisible());
        QCOMPARE(main->y(), hiddenTop);
        QCOMPARE(main->obSocseti->property("tag").toInt(), 0);
    }

    void shareStripStackingAndClose() {
        TSocsety& strip = *Forms::Socsety;
        main->move(50, 100);
        main->obSocseti->click();
        QVERIFY(strip.windowFlags() & Qt::WindowStaysOnTopHint);
        // Closing the strip by its own button unchecks the main window's button too; at 100 the
        // main window was not moved, so it stays.
        strip.bClose->click();
        QVERIFY(!strip.isVisible());
        QVERIFY(!main->obSocseti->isChecked());
        QCOMPARE(main->obSocseti->property("tag").toInt(), 0);
        QCOMPARE(main->y(), 100);
        // With the main window kept on top the strip is an ordinary window.
        main->obZakr->setProperty("tag", 1);
        main->obSocseti->click();
        QVERIFY(!(strip.windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(strip.isVisible());
        main->obSocseti->click();
        main->obZakr->setProperty("tag", 0);
    }

    void shareAddressesByteForByte_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray page = "http%3A%2F%2Fsite.example%2Fplayer%2F";
        const QByteArray plus =
            "%D0%9F%D1%80%D0%BE%D0%B3%D1%80%D0%B0%D0%BC%D0%BC%D0%B0+%D0%B4%D0%BB%D1%8F+"
            "%D0%BF%D1%80%D0%BE%D1%81%D0%BB%D1%83%D1%88%D0%B8%D0%B2%D0%B0%D0%BD%D0%B8%D1%8F+"
            "%D0%B8%D0%BD%D1%82%D0%B5%D1%80%D0%BD%D0%B5%D1%82+%D1%80%D0%B0%D0%B4%D0%B8%D0%BE+"
            "%D0%BD%D0%B0+%D0%BA%D0%BE%D0%BC%D0%BF%D1%8C%D1%8E%D1%82%D0%B5%D1%80%D0%B5+%7C+"
            "%D0%A0%D0%B0%D0%B4%D0%B8%D0%BE+%D0%BE%D0%BD%D0%BB%D0%B0%D0%B9%D0%BD";
        // The same text with %20 where the other form has +; the expected addresses below use each
        // form byte for byte.
        const QByteArray pct = QByteArray(plus).replace("+", "%20");
        QTest::newRow("bFacebook")
            << "bFacebook"
            << "https://fb.example/sharer/sharer.php?src=pluso&u=" + page + "&t=" + plus;
        QTest::newRow("bGoogle") << "bGoogle"
                                 << "https://g.example/share?url=" + page + "&hl=ru";
        QTest::newRow("bVk") << "bVk"
                             << "https://vk.example/share.php?url=" + page + "&title=" + pct +
                                    "&description=&image=";
        QTest::newRow("bOdk") << "bOdk"
                              << "https://ok.example/dk?st.cmd=addShare&st._surl=" + page;
        QTest::newRow("bTwiter") << "bTwiter"
                                 << "https://tw.example/intent/tweet?url=" + page + "&text=" + pct;
        // The mail address carries the share page without percent-encoding.
        QTest::newRow("bMail") << "bMail"
                               << QByteArray("https://mail.example/share?share_url="
                                             "http://site.example/player/&connect=1");
    }

    void shareAddressesByteForByte() {
        QFETCH(QString, button);
        QFETCH(QByteArray, expected);
        opener.opened.clear();
        // Buttons are found by object name; each click must open exactly one address.
        Forms::Socsety->findChild<QPushButton*>(button)->click();
        QCOMPARE(opener.opened.size(), 1);
        QCOMPARE(Opened(), expected);
    }

    void searchAddressesByteForByte() {
        // The title mixes an ampersand, a slash, a plus and non-Latin letters, each of which must
        // come out as a percent escape, with %20 for spaces.
        main->Titles->SetText(TitleStrip::First, QStringLiteral("Rock & Roll/Радио +1"));
        opener.opened.clear();
        Forms::Menutitle->bserchinet->click();
        QCOMPARE(Opened(), QByteArray("https://search.example/search?q=Rock%20%26%20Roll%2F"
                                      "%D0%A0%D0%B0%D0%B4%D0%B8%D0%BE%20%2B1"));
        main->youtube->click();
        QCOMPARE(Opened(),
                 QByteArray("https://video.example/results?search_query=Rock%20%26%20Roll%2F"
                            "%D0%A0%D0%B0%D0%B4%D0%B8%D0%BE%20%2B1"));
    }

    // The tray popup.
    void trayPopupEntries_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expand");
        QTest::addColumn<QString>("close");
        QTest::newRow("en") << "en"
                            << "Expand "
                            << "Close ";
        QTest::newRow("ru") << "ru" << QStringLiteral("Развернуть") << QStringLiteral("Закрыть");
    }

    void trayPopupEntries() {
        QFETCH(QString, code);
        QFETCH(QString, expand);
        QFETCH(QString, close);
        SetLanguage(code.toLatin1().constData());
        TTraymenu& menu = *Forms::Traymenu;
        // The popup keeps a fixed 179 by 75 size, with both entries 170 by 26 at x 7.
        QCOMPARE(menu.size(), QSize(179, 75));
        QCOMPARE(menu.razvernut->text(), expand);
        QCOMPARE(menu.Button2->text(), close);
        QCOMPARE(menu.razvernut->geometry(), QRect(7, 5, 170, 26));
        QCOMPARE(menu.Button2->geometry(), QRect(7, 42, 170, 26));
        QVERIFY(menu.windowFlags() & Qt::WindowStaysOnTopHint);
    }

    void trayPopupPlacement_data() {
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<QPoint>("topLeft");
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // The popup's bottom-right corner goes to the cursor, kept inside the available area:
        // (600, 500) gives (421, 425), and near the top or left edge the popup is pushed back to
        // that edge.
        QTest::newRow("bottom right") << area.bottomRight() << area.bottomRight() - QPoint(179, 75);
        QTest::newRow("middle") << QPoint(600, 500) << QPoint(600 - 179, 500 - 75);
        QTest::newRow("top left corner") << QPoint(10, 10) << area.topLeft();
        QTest::newRow("top edge") << QPoint(400, 5) << QPoint(400 - 179, area.top());
    }

    void trayPopupPlacement() {
        QFETCH(QPoint, cursor);
        QFETCH(QPoint, topLeft);
        QCursor::setPos(cursor);
        // Skipped where the platform leaves the cursor where it was.
        if (QCursor::pos() != cursor)
            QSKIP("the platform does not move the cursor");
        TTraymenu& menu = *Forms::Traymenu;
        menu.PopUp();
        QCOMPARE(menu.pos(), topLeft);
        menu.ClosePopup();
        // Waits until the popup's timer has stopped so the next row starts with it idle.
        QTRY_VERIFY_WITH_TIMEOUT(!menu.Timer1.isActive(), bound::kWindowMs);
    }

    void trayPopupSavesWhenItHides() {
        TTraymenu& menu = *Forms::Traymenu;
        main->resize(main->width(), 444);
        // 1 is only a marker: hiding the popup must overwrite it with the main window's height,
        // 444.
        RegWriteInteger(QStringLiteral("hheight"), 1);
        menu.PopUp();
        // Activating the main window is what makes the popup hide.
        main->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!menu.isVisible(), bound::kWindowMs);
        QTRY_VERIFY_WITH_TIMEOUT(!menu.Timer1.isActive(), bound::kWindowMs);
        QCOMPARE(RegReadInteger(QStringLiteral("hheight"), 0), 444);
    }

    void trayPopupExpandRestores() {
        TTraymenu& menu = *Forms::Traymenu;
        main->showMinimized();
        menu.PopUp();
        menu.razvernut->click();
        QVERIFY(!main->isMinimized());
        QVERIFY(main->isVisible());
        // The popup closes by itself once the main window has the foreground.
        QTRY_VERIFY_WITH_TIMEOUT(!menu.isVisible(), bound::kWindowMs);
    }

    // The description window.
    void descriptionWindow_data() {
        QTest::addColumn<QString>("desc");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("mainHeight");
        QTest::addColumn<int>("topOffset");
        // The expected offsets fit (mainHeight − 300) / 2 with halves going to the even neighbour:
        // 450 gives 75, 451 gives 75.5 → 76, 453 gives 76.5 → 76, 500 gives 100.
        QTest::newRow("one line") << "Jazz all day" << 1 << 450 << 75;
        QTest::newRow("half rounds down to even") << "Jazz all day" << 1 << 451 << 76;
        QTest::newRow("half rounds up to even") << "Jazz all day" << 1 << 453 << 76;
        QTest::newRow("empty") << "" << 1 << 500 << 100;
        // A lines value of 0 marks text longer than one line; only a lower bound on the height is
        // checked then.
        QTest::newRow("three lines") << QString("word ").repeated(40).trimmed() << 0 << 450 << 75;
    }

    void descriptionWindow() {
        QFETCH(QString, desc);
        QFETCH(int, lines);
        QFETCH(int, mainHeight);
        QFETCH(int, topOffset);
        FChannels station;
        station.data.name = QStringLiteral("Station");
        station.data.desc = desc;
        station.picture = QImage(30, 30, QImage::Format_ARGB32);
        station.picture.fill(Qt::red);
        // A single station with a picture, shown as the only row, so InfoClicked(0) refers to it.
        main->c_channels.assign(1, station);
        main->channelRows->SetEntries({{StationListModel::Kind::Channel, 0}});
        main->move(100, 120);
        main->resize(main->width(), mainHeight);
        emit main->lChannel->InfoClicked(0);
        TInfomy& info = *Forms::Infomy;
        QVERIFY(info.isVisible());
        QCOMPARE(info.lname->text(), desc);
        QVERIFY(!info.infologo->pixmap().isNull());
        // The window opens 20 px right of the main window's left edge and topOffset below its top.
        QCOMPARE(info.pos(), QPoint(120, 120 + topOffset));
        // One line: label 19, body 19 + 95 = 114, window 114 + 10 = 124.
        QCOMPARE(info.bg->height(), info.lname->height() + 95);
        QCOMPARE(info.height(), info.bg->height() + 10);
        const int lineHeight = QFontMetrics(info.lname->font()).lineSpacing();
        if (lines == 1) {
            QCOMPARE(info.lname->height(), 19);
            QCOMPARE(info.height(), 124);
        } else {
            QVERIFY(info.height() >= 124 + 2 * lineHeight - 2);
        }
        info.Button1->click();
        QVERIFY(!info.isVisible());
        // No row: nothing opens.
        main->channelRows->SetEntries({{StationListModel::Kind::AllStationsHeader}});
        emit main->lChannel->InfoClicked(0);
        QVERIFY(!info.isVisible());
        main->c_channels.clear();
        main->channelRows->SetEntries({});
    }

    // The hot-key list.
    void hotKeys_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("en") << "en";
        QTest::newRow("ru") << "ru";
    }

    void hotKeys() {
        QFETCH(QString, code);
        SetLanguage(code.toLatin1().constData());
        THotKeys& keys = *Forms::HotKeys;
        QCOMPARE(keys.lTitle->text(), GetLangLine(97));
        const QLabel* actions[] = {keys.Label1, keys.Label2, keys.Label3, keys.Label4,
                                   keys.Label5, keys.Label6, keys.Label7};
        // The key labels are not in numeric order; this order pairs each with its action row.
        const QLabel* names[] = {keys.Label8,  keys.Label10, keys.Label11, keys.Label9,
                                 keys.Label12, keys.Label13, keys.Label14};
        const char* keyTexts[] = {"V", "UP", "DOWN", "SPACE", "CTRL + R", "CTRL + P", "CTRL + F"};
        for (int row = 0; row < 7; ++row) {
            QCOMPARE(actions[row]->text(), GetLangLine(98 + row));
            QCOMPARE(names[row]->text(), QString::fromLatin1(keyTexts[row]));
            // Rows stand 31 px apart, each key label level with its action.
            QCOMPARE(actions[row]->y() - actions[0]->y(), 31 * row);
            QCOMPARE(names[row]->y(), actions[row]->y());
        }
        keys.show();
        const QPoint offCentre = keys.geometry().center() - main->geometry().center();
        // The window is centred on the main window within one pixel.
        QVERIFY(qAbs(offCentre.x()) <= 1 && qAbs(offCentre.y()) <= 1);
        keys.Button1->click();
        QVERIFY(!keys.isVisible());
        // Changing the language must also retitle the description and share windows.
        QCOMPARE(Forms::Infomy->lTitle->text(), GetLangLine(41));
        QCOMPARE(Forms::Socsety->lTitle->text(), GetLangLine(42));
    }

    // The hints.
    void hintAppearsAfterItsDelayBelowTheButton() {
        SetLanguage("en");
        ApplyHints();
        main->resize(main->width(), 450);
        QPushButton* button = main->obSerch;
        QCOMPARE(HintText(button), QStringLiteral("Search"));
        QElapsedTimer sinceEntry;
        // The clock starts just before the enter, so `shown.at` is the delay from entry to
        // display.
        const ShowTime shown(HintRect(), sinceEntry);
        sinceEntry.start();
        Enter(button);
        QTRY_VERIFY_WITH_TIMEOUT(HintRect()->isVisible(), bound::kWindowMs);
        // Not before its delay.
        QVERIFY2(shown.at >= 700, qPrintable(QStringLiteral("shown after %1 ms").arg(shown.at)));
        QCOMPARE(HintRect()->parentWidget(), static_cast<QWidget*>(main));
        const QPoint place = button->mapTo(main, QPoint(0, 0));
        // Placed in main window coordinates, 10 px below the button's bottom edge.
        QCOMPARE(HintRect()->pos(), QPoint(place.x(), place.y() + button->height() + 10));
        QCOMPARE(HintRect()->height(), 25);
        QCOMPARE(HintRect()->width(),
                 HintLabel()->fontMetrics().horizontalAdvance(QStringLiteral("Search")) + 30);
        // The expected 2270 ms is written as 2000 + 45 × 6, and "Search" has six letters.
        QCOMPARE(HintTimer()->interval(), 2000 + 45 * 6);
        QCOMPARE(HintLabel()->text(), QStringLiteral("Search"));
        QCOMPARE(HintRect()->labelMargins(), QMargins(3, 3, 3, 5));
        QCOMPARE(HintRect()->fill, QColor::fromRgba(0xFFE2E2E2));
        QVERIFY(qAbs(HintRect()->opacity() - 0.9) < 1e-6);
        // It goes although the mouse stays, and comes again only after a new entry.
        QTRY_VERIFY_WITH_TIMEOUT(HintRect()->isHidden(), bound::kWindowMs);
        QVERIFY(!HintTimer()->isActive());
        QVERIFY(!HintRect()->parentWidget());
        Leave(button);
    }

    void hintNotShownWhenTheMouseLeavesEarly() {
        Enter(main->obStop);
        // 300 ms is shorter than the 700 ms delay.
        QTest::qWait(300); // the pointer rests there a while, less than the delay
        Leave(main->obStop);
        QVERIFY(!HintTimer()->isActive());
        // 300 + 900 ms goes well past the delay, so a hint that had stayed pending would have
        // shown by now.
        QTest::qWait(900); // it stays hidden: nothing to wait for but a while
        QVERIFY(HintRect()->isHidden());
    }

    void hintPlacementAtTheEdges_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<bool>("movedLeft");
        QTest::addColumn<bool>("above");
        QTest::newRow("fits") << "obCfg" << 450 << false << false;
        QTest::newRow("right edge") << "obClose" << 450 << true << false;
        QTest::newRow("bottom edge") << "addmychannel" << 450 << false << true;
    }

    void hintPlacementAtTheEdges() {
        QFETCH(QString, button);
        QFETCH(int, windowHeight);
        QFETCH(bool, movedLeft);
        QFETCH(bool, above);
        main->resize(main->width(), windowHeight);
        auto* control = main->findChild<QPushButton*>(button);
        if (above) {
            // Switches to the favourites panel, where addmychannel lies near the window's bottom.
            main->obFavorites->setProperty("tag", 1);
            main->panChannel->hide();
            main->panIzb->show();
        }
        // Pending layout events are handled first so the control's position is final before it is
        // mapped.
        QVERIFY(wavelux::test::PostedEventsHandled());
        Enter(control);
        // Shortened after the enter so the hint appears at once instead of after its delay.
        HintTimer()->setInterval(1);
        QTRY_VERIFY_WITH_TIMEOUT(HintRect()->isVisible(), bound::kWindowMs);
        const QPoint place = control->mapTo(main, QPoint(0, 0));
        const int bottom = place.y() + control->height();
        const int width = HintRect()->width();
        // At the right edge the hint is moved left so it ends 30 px before the window's right
        // side.
        QCOMPARE(HintRect()->x(), movedLeft ? main->width() - width - 30 : place.x());
        if (above) {
            QVERIFY(bottom > main->height() - 45);
            // A control ending within 45 px of the window's bottom gets its hint 55 px above its
            // bottom, with the label margins changed to (3, 5, 3, 5).
            QCOMPARE(HintRect()->y(), bottom - 55);
            QCOMPARE(HintRect()->labelMargins(), QMargins(3, 5, 3, 5));
        } else {
            QCOMPARE(HintRect()->y(), bottom + 10);
        }
        Leave(control);
        QVERIFY(HintRect()->isHidden());
        main->obFavorites->setProperty("tag", 0);
        main->panIzb->hide();
        main->panChannel->show();
    }

    void hintAfterLanguageChangeOnceAndInTheNewLanguage() {
        SetLanguageCode(QStringLiteral("ru"));
        // Passing true reapplies the hints, which must not add a second handler to a control.
        ApplyLanguage(true);
        QCOMPARE(HintText(main->obSerch), QStringLiteral("Поиск"));
        int enters = 0;
        // Entering once starts exactly one pending hint.
        QObject::connect(HintTimer(), &QTimer::timeout, [&enters] { ++enters; });
        Enter(main->obSerch);
        HintTimer()->setInterval(1);
        QTRY_VERIFY_WITH_TIMEOUT(HintRect()->isVisible(), bound::kWindowMs);
        QCOMPARE(HintLabel()->text(), QStringLiteral("Поиск"));
        // One timeout from one enter, and one MouseEnterLeave child on the button.
        QCOMPARE(enters, 1);
        QCOMPARE(main->obSerch->findChildren<MouseEnterLeave*>().size(), 1);
        Leave(main->obSerch);
        // Removes every timeout connection, including the counter, and reconnects HintTimerTick so
        // later hints still work.
        QObject::disconnect(HintTimer(), &QTimer::timeout, nullptr, nullptr);
        QObject::connect(HintTimer(), &QTimer::timeout, [] { HintTimerTick(); });
    }

    void hintKeepsOwnHandlersAndOtherWindows() {
        QLabel own(main);
        own.setGeometry(10, 200, 50, 20);
        int ownEnters = 0;
        // The control already has its own enter handler before SetHint is called.
        MouseEnterLeave::Of(&own)->onMouseEnter = [&ownEnters](QWidget*) {
            ++ownEnters;
        };
        SetHint(&own, QStringLiteral("own"));
        Enter(&own);
        // The control's own handler still runs once, and no hint is pending for it.
        QCOMPARE(ownEnters, 1);
        QVERIFY(!HintTimer()->isActive());
        // Another window's control is left alone.
        SetHint(Forms::Traymenu->razvernut, QStringLiteral("x"));
        QVERIFY(HintText(Forms::Traymenu->razvernut).isEmpty());
        QVERIFY(Forms::Traymenu->razvernut->findChildren<MouseEnterLeave*>().isEmpty());
        // Hints are not given through tooltips.
        QVERIFY(main->obSerch->toolTip().isEmpty());
    }

    // The news row.
    void newsRowFromTheLoopbackHost() {
        // The set-up fetched id 13 with nothing stored: the row is shown first.
        QCOMPARE(server->requestCount(NewsPath), 1);
        main->Createitemchannel();
        QVERIFY(main->NewsShown);
        QCOMPARE(main->channelRows->Entries().front().kind, StationListModel::Kind::News);
        QCOMPARE(main->NewsItem->id, 13);
        QCOMPARE(main->CurrentNewsId, 13);
        QCOMPARE(main->NewsItemText, QStringLiteral("Новости"));
        QCOMPARE(main->NewsDescText, QStringLiteral("Текст"));
        QVERIFY(main->NewsLinkVisible);
        QCOMPARE(main->NewsPicture.pixelColor(0, 0), QColor(Qt::blue));
        // 900000 ms is the fifteen minutes between fetches.
        QCOMPARE(main->Timer4.interval(), 900000);
        QVERIFY(main->Timer4.isActive());
        // English: the texts and the link of that language.
        SetLanguage("en");
        QCOMPARE(main->NewsItemText, QStringLiteral("News 13"));
        QCOMPARE(main->NewsLinkText, QStringLiteral("VIEW MORE..."));
        opener.opened.clear();
        main->LinckNews();
        // In English the link of that language is opened.
        QCOMPARE(Opened(), QByteArray("https://news.example/en"));
    }

    void newsRowClicksAndClosingForGood() {
        StationListBox* list = main->lChannel;
        // At this size the news row is 87 px high, which the link and close rectangles are
        // computed from.
        list->resize(347, 300);
        QVERIFY(wavelux::test::PostedEventsHandled());
        const QRect row = list->visualRect(main->channelRows->index(0));
        QVERIFY(row.height() == 87);
        opener.opened.clear();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          StationRowDelegate::NewsLinkRect(row).center());
        QCOMPARE(Opened(), QByteArray("https://news.example/en"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          StationRowDelegate::NewsCloseRect(row).center());
        QVERIFY(!main->NewsShown);
        QVERIFY(main->channelRows->Entries().empty() ||
                main->channelRows->Entries().front().kind != StationListModel::Kind::News);
        // Closing stores the closed id, 13.
        QCOMPARE(RegReadInteger(QStringLiteral("idnews"), -1), 13);
        // Fifteen minutes later, the same document: nothing comes back.
        main->Timer4Timer();
        QCOMPARE(server->requestCount(NewsPath), 2);
        QVERIFY(!main->NewsShown);
        main->Createitemchannel();
        QVERIFY(main->channelRows->Entries().empty() ||
                main->channelRows->Entries().front().kind != StationListModel::Kind::News);
    }

    void newsDocumentsThatChangeNothing_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // A non-numeric id, no id, broken XML or a 404 must all leave the closed row closed and
        // the item at 13.
        QTest::newRow("id not a number") << NewsXml("x13") << 200;
        QTest::newRow("no id") << NewsXml("13").replace("<id>13</id>", "") << 200;
        QTest::newRow("not xml") << QByteArray("<news><id>14") << 200;
        QTest::newRow("not found") << NewsXml("14") << 404;
    }

    void newsDocumentsThatChangeNothing() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        server->setBody(NewsPath, body, status);
        main->Timer4Timer();
        QVERIFY(!main->NewsShown);
        QCOMPARE(main->NewsItem->id, 13);
    }

    void newEntryShownThenLinksChecked_data() {
        QTest::addColumn<QByteArray>("linkRu");
        QTest::addColumn<QByteArray>("linkEn");
        QTest::addColumn<bool>("area");
        QTest::addColumn<QByteArray>("opened");
        // A link of "no" hides the link area only when both languages say it; an English "no" or a
        // non-web address keeps the area yet opens nothing.
        QTest::newRow("both no") << QByteArray("no") << QByteArray("no") << false << QByteArray();
        QTest::newRow("english no")
            << QByteArray("http://r.example/") << QByteArray("no") << true << QByteArray();
        QTest::newRow("not a web address")
            << QByteArray("no") << QByteArray("file:///etc/passwd") << true << QByteArray();
        QTest::newRow("web address") << QByteArray("no") << QByteArray("http://e.example/a?b=1")
                                     << true << QByteArray("http://e.example/a?b=1");
    }

    void newEntryShownThenLinksChecked() {
        QFETCH(QByteArray, linkRu);
        QFETCH(QByteArray, linkEn);
        QFETCH(bool, area);
        QFETCH(QByteArray, opened);
        // Keeps counting across rows, so every row fetches a new id, 21 onwards.
        static int id = 20;
        ++id;
        server->setBody(NewsPath, NewsXml(QByteArray::number(id), linkRu, linkEn));
        main->Timer4Timer();
        QVERIFY(main->NewsShown);
        QCOMPARE(main->NewsItem->id, id);
        QCOMPARE(main->NewsLinkVisible, area);
        opener.opened.clear();
        main->LinckNews();
        QCOMPARE(Opened(), opened);
        // A later fetch of the closed id changes nothing; closing stores the shown id.
        const int closed = RegReadInteger(QStringLiteral("idnews"), -1);
        server->setBody(NewsPath, NewsXml(QByteArray::number(closed)));
        main->Timer4Timer();
        QVERIFY(main->NewsShown);
        QCOMPARE(main->CurrentNewsId, closed);
        main->CloseNews();
        // Closing stores the shown item's id, which is this row's new id.
        QCOMPARE(RegReadInteger(QStringLiteral("idnews"), -1), id);
    }

    void unreachablePictureKeepsTheEarlierOne() {
        // The picture address fails while a new document arrives; the new row must keep the
        // picture it had.
        server->setBody("/news.png", "gone", 404);
        server->setBody(NewsPath, NewsXml("40"));
        const QImage before = main->NewsPicture;
        main->Timer4Timer();
        QVERIFY(main->NewsShown);
        QCOMPARE(main->NewsPicture, before);
        main->CloseNews();
    }

    void cleanupTestCase() {
        // The windows go first, while the recorder they may call is still installed.
        windows.reset();
        openerScope.reset();
    }
};

int main(int argc, char** argv) {
    QTemporaryDir home;
    wavelux::test::UsePrivateUser(home.path());
    // Cleared so that no proxy taken from the environment comes between the player and the
    // loopback host.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    QApplication app(argc, argv);
    LoopbackHttpServer news;
    server = &news;
    // The news document and picture are set before the windows are built, so their first fetch
    // already sees id 13 and a blue picture.
    news.setBody(NewsPath, NewsXml("13"));
    news.setBody("/news.png", Png(Qt::blue));
    // The news host and every share and search base address come from these settings; if they
    // cannot be written, main returns 2.
    if (!wavelux::test::UseSettings(
            home.path(),
            "[news]\nhost=" + news.baseUrl().toUtf8() +
                "\n[links]\nshare_page=http://site.example/player/\nshare_facebook=https://"
                "fb.example\n"
                "share_google=https://g.example\nshare_vk=https://vk.example\n"
                "share_odnoklassniki=https://ok.example\nshare_twitter=https://tw.example\n"
                "share_mail=https://mail.example\nweb_search=https://search.example\n"
                "video_search=https://video.example\n"))
        return 2;
    InstallStyleBook(app);
    SmallWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_small_windows.moc"
