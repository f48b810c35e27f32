// The main window as the player builds it at a first start: its control tree,
// its reaction to status and control messages, its texts in both languages,
// and the state it saves and restores.
#include "PrivateUser.h"
#include "WaitBounds.h"
#include "logic/InterfaceTexts.h"
#include "logic/SettingsValues.h"
#include "platform/SettingsStore.h"
#include "windows/ApplyLanguage.h"
#include "windows/Forms.h"
#include "windows/PlayerWindows.h"
#include "windows/common/StyleBook.h"
#include "windows/main/FMain.h"
#include "windows/main/TitleStrip.h"
#include "windows/settings/FConfig.h"
#include "windows/settings/SettingsBulk.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace wavelux;
namespace bound = wavelux::test::bound;

// The slots run in declaration order against one window built in initTestCase, and later slots
// rely on what earlier ones left behind: the first-start settings, the language set back to
// Russian and the saved main state.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlayerWindows> windows;
    TMain* main = nullptr;

    // Looks up a descendant of main by object name. It returns null when no child has that name or
    // it is not a T, so only controlTree checks the result before using it.
    template <class T = QWidget> T* control(const char* name) {
        return main->findChild<T*>(QString::fromLatin1(name));
    }

private slots:
    void initTestCase() {
        // No settings key may exist before the window is built, so the window goes through its
        // first-start path.
        QVERIFY(!CurrentSettingsStore().KeyExists());
        windows = std::make_unique<PlayerWindows>(nullptr);
        main = &windows->main();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main, bound::kWindowMs));
    }

    // The first start writes the version into the settings store. The window opens frameless, with
    // the object name "Main" and a size of 367 by 450.
    void firstStartWritesVersionAndOpensAtDefaultSize() {
        QCOMPARE(RegReadString(QStringLiteral("version"), QString()), QStringLiteral("4.0.4"));
        QCOMPARE(main->windowTitle(), QStringLiteral("WAVELUX"));
        QCOMPARE(main->objectName(), QStringLiteral("Main"));
        QCOMPARE(main->size(), QSize(367, 450));
        QVERIFY(main->windowFlags() & Qt::FramelessWindowHint);
    }

    // Each row tag is a control's object name. The geometry is relative to the control's parent,
    // and look is the control's "look" property, empty where it has none. A zero rectangle marks a
    // hidden docked panel.
    void controlTree_data() {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("look");
        auto row = [](const char* name, QRect geometry, bool visible, const char* look) {
            QTest::newRow(name) << geometry << visible << QString::fromLatin1(look);
        };
        row("bg", {3, 0, 360, 445}, true, "");
        row("bgTop", {1, 1, 358, 25}, true, "bgTopStyle1");
        row("obClose", {335, 2, 19, 19}, true, "Close1Style1");
        row("obMin", {312, 2, 19, 19}, true, "obMinStyle1");
        row("obMinimiz", {289, 2, 19, 19}, true, "obMinimizStyle1");
        row("obZakr", {244, 2, 19, 19}, true, "obZakrStyle1");
        row("obSocseti", {266, 2, 19, 19}, true, "obSocsetiStyle1");
        row("obCfg", {8, 3, 17, 18}, true, "obCfgStyle1");
        row("obDir", {34, 4, 16, 15}, true, "obDirStyle1");
        row("obTimer", {60, 3, 17, 17}, true, "obTimerStyle1");
        row("obSerch", {86, 3, 17, 17}, true, "obSerchStyle1");
        row("obUpdate", {113, 3, 19, 17}, true, "obUpdateStyle1");
        row("barpanel", {1, 26, 358, 66}, true, "barpanelStyle1");
        row("obPlayPause", {6, 4, 55, 55}, true, "obPlayStyle1");
        row("obStop", {68, 24, 26, 26}, true, "obStopStyle1");
        row("obRecon", {101, 24, 26, 26}, true, "obReconStyle1");
        row("bgtitlebar", {65, 1, 218, 20}, true, "bgtitlebarStyle1");
        row("Titles", {0, 1, 218, 18}, true, "");
        row("Rectangle1", {0, 1, 50, 18}, true, "");
        row("Rectangle2", {143, 1, 75, 18}, true, "");
        row("youtube", {195, 2, 16, 15}, true, "youtubeStyle1");
        row("recmig", {1, 1, 18, 18}, false, "");
        row("obFavorites", {133, 24, 26, 26}, true, "obFavoritesStyle1");
        row("obRec", {101, 24, 26, 26}, false, "obRecStyle1");
        row("Logo", {164, 22, 30, 30}, true, "");
        row("bgEqual", {194, 23, 165, 29}, true, "");
        row("volslide", {66, 54, 269, 11}, true, "volslideStyle1");
        row("tringl", {52, 54, 14, 11}, true, "");
        row("obvol", {340, 55, 11, 9}, false, "obvoloffStyle1");
        row("obvoloff", {340, 55, 11, 9}, true, "obvolStyle1");
        row("cbQuality", {286, 1, 67, 21}, true, "cbQualityStyle1");
        row("volbar", {59, 54, 279, 20}, true, "volbarStyle1");
        row("angle", {51, -1, 15, 24}, true, "angleStyle1");
        row("Image1", {194, 23, 165, 29}, true, "");
        row("hitqulity", {286, 0, 22, 22}, true, "hitqulityStyle1");
        row("panFilters", {0, 92, 360, 22}, true, "panFiltersStyle1");
        row("cbZhanr", {6, 1, 111, 19}, true, "cbZhanrStyle1");
        row("cbCountry", {118, 1, 128, 19}, true, "cbZhanrStyle1");
        row("cbType", {247, 1, 106, 19}, true, "cbZhanrStyle1");
        row("Image2", {0, 441, 360, 4}, true, "");
        row("panChannel", {1, 114, 358, 327}, true, "panSerchStyle1");
        row("lChannel", {5, 0, 347, 322}, true, "lChannelStyle1");
        row("panSerch", {0, 0, 0, 0}, false, "panSerchStyle1");
        row("Edit1", {7, 2, 346, 22}, true, "Edit2Style1");
        row("Edit2", {7, 2, 346, 22}, false, "Edit2Style1");
        row("panIzb", {0, 0, 0, 0}, false, "panSerchStyle1");
        row("addmychannel", {126, 3, 21, 21}, true, "addmychannelStyle1");
        row("editmychannel", {162, 3, 21, 21}, true, "editmychannelStyle1");
        row("delchan", {199, 3, 21, 21}, true, "delchanStyle1");
    }

    void controlTree() {
        QFETCH(QRect, geometry);
        QFETCH(bool, visible);
        QFETCH(QString, look);
        // The data tag doubles as the object name, so a misspelt tag shows up as a missing widget
        // rather than a wrong value.
        QWidget* widget = control(QTest::currentDataTag());
        QVERIFY2(widget, QTest::currentDataTag());
        QCOMPARE(widget->property("look").toString(), look);
        // isVisibleTo(parent) tests only the control's own shown or hidden state, so it holds
        // whether or not the parent chain is visible.
        QCOMPARE(widget->isVisibleTo(widget->parentWidget()), visible);
        // A hidden docked panel takes no room, so only its visibility counts.
        if (!geometry.isNull())
            QCOMPARE(widget->geometry(), geometry);
        // Every button in the tree takes no keyboard focus and shows the pointing hand, except
        // hitqulity, which keeps the arrow.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
            QCOMPARE(button->cursor().shape(), QTest::currentDataTag() == QByteArray("hitqulity")
                                                   ? Qt::ArrowCursor
                                                   : Qt::PointingHandCursor);
        }
    }

    // Checkable buttons stay pressed until clicked again; the plain ones must not, or a click
    // would leave them looking pressed.
    void togglesStayPressed() {
        for (const char* name :
             {"obZakr", "obSocseti", "obCfg", "obTimer", "obSerch", "obPlayPause", "obFavorites"})
            QVERIFY2(control<QPushButton>(name)->isCheckable(), name);
        for (const char* name : {"obClose", "obMin", "obStop", "obRecon", "obUpdate"})
            QVERIFY2(!control<QPushButton>(name)->isCheckable(), name);
    }

    // The quality list starts at Med, index 1. The first type entry carries -1 as its data, while
    // the others are named entries.
    void fixedEntries() {
        auto* quality = control<QComboBox>("cbQuality");
        QCOMPARE(quality->count(), 3);
        QCOMPARE(quality->itemText(0), QStringLiteral("Hi"));
        QCOMPARE(quality->itemText(1), QStringLiteral("Med"));
        QCOMPARE(quality->itemText(2), QStringLiteral("Low"));
        QCOMPARE(quality->currentIndex(), 1);
        auto* types = control<QComboBox>("cbType");
        QCOMPARE(types->count(), 4);
        QCOMPARE(types->itemData(0).toInt(), -1);
        QCOMPARE(types->itemText(2), QStringLiteral("FM"));
        QCOMPARE(types->itemText(3), QStringLiteral("Wavelux"));
        // Russian texts whatever the locale (the test runs under LC_ALL=C).
        QCOMPARE(control<QComboBox>("cbZhanr")->itemText(0), QStringLiteral("Все жанры"));
        QCOMPARE(control<QComboBox>("cbCountry")->itemText(0), QStringLiteral("Все страны"));
        QCOMPARE(types->itemText(1), QStringLiteral("Интернет"));
        QCOMPARE(control<QLineEdit>("Edit1")->placeholderText(), QStringLiteral("Найти"));
    }

    // NewTitle puts the text into both labels. Each label is the text's advance plus 50 pixels
    // wide, with the first at offset 28 and the second waiting at 210. FailedTry replaces only the
    // first label, so the second keeps the title. Buffering writes its percentage, taken from the
    // second argument, into both.
    void statusMessages() {
        auto* strip = control<TitleStrip>("Titles");
        const auto first = TitleStrip::First;
        const auto second = TitleStrip::Second;
        main->OnPlayerStatus(PlayerStatus::NewTitle, 0, QStringLiteral("Artist - Song"));
        QVERIFY(strip->Shown(first) && strip->Shown(second));
        QCOMPARE(strip->Text(first), QStringLiteral("Artist - Song"));
        QCOMPARE(strip->LabelWidth(first),
                 strip->fontMetrics().horizontalAdvance(strip->Text(first)) + 50);
        QCOMPARE(strip->LabelWidth(second), strip->LabelWidth(first));
        QCOMPARE(strip->Place(first).offset, 28);
        QCOMPARE(strip->Place(second).offset, 210);
        QVERIFY(!main->TitleRelayout);

        main->OnPlayerStatus(PlayerStatus::FailedTry, 123, QString());
        QCOMPARE(strip->Text(first), QStringLiteral("not playing"));
        QCOMPARE(strip->Text(second), QStringLiteral("Artist - Song"));

        main->OnPlayerStatus(PlayerStatus::Buffering, 45, QString());
        QCOMPARE(strip->Text(first), QStringLiteral("buffering - 45%"));
        QCOMPARE(strip->Text(second), QStringLiteral("buffering - 45%"));
        // Outside data is never read as markup: the label holds the marks as text.
        const QString marked = QStringLiteral("<b>Bold</b> &amp;");
        main->OnPlayerStatus(PlayerStatus::NewTitle, 0, marked);
        QCOMPARE(strip->Text(first), marked);
        QCOMPARE(strip->LabelWidth(first), strip->fontMetrics().horizontalAdvance(marked) + 50);
    }

    // Codes 0 and 3 must neither quit, which the aboutToQuit spy would count, nor move or hide the
    // window. Code 2 restores, and an already visible window stays as it is.
    void controlMessagesOtherThanQuitAndRestoreDoNothing() {
        QSignalSpy quit(qApp, &QCoreApplication::aboutToQuit);
        const QRect before = main->geometry();
        main->OnControlMessage(0);
        main->OnControlMessage(3);
        QCoreApplication::processEvents();
        QCOMPARE(quit.count(), 0);
        QVERIFY(main->isVisible());
        QCOMPARE(main->geometry(), before);
        main->OnControlMessage(2);
        QVERIFY(main->isVisible());

        // Numbers beyond 32 bits are not cut down to quit or restore: a
        // hidden window stays hidden.
        main->hide();
        // Cut to 32 bits, these two values would become 2 and 1; the window must stay hidden and
        // no quit may be counted. Only a plain 2 then shows it again.
        qint64 beyond = qint64(1) << 32;
        main->OnControlMessage(beyond + 2);
        main->OnControlMessage(beyond + 1);
        QCoreApplication::processEvents();
        QVERIFY(!main->isVisible());
        QCOMPARE(quit.count(), 0);
        main->OnControlMessage(2);
        QVERIFY(main->isVisible());
    }

    // ApplyLanguage(false) retranslates the open window in place. The English texts are compared
    // exactly, trailing blanks included, and type entries keep their name under ChoiceNameRole.
    // Switching back to Russian leaves the language as the later slots expect it.
    void languageSwitchAndBack() {
        SetLanguageCode(QStringLiteral("en"));
        ApplyLanguage(false);
        QCOMPARE(control<QComboBox>("cbZhanr")->currentText(), QStringLiteral("All Genres "));
        QCOMPARE(control<QComboBox>("cbCountry")->itemText(0), QStringLiteral("All Countries "));
        QCOMPARE(control<QComboBox>("cbType")->itemText(0), QStringLiteral("All Types "));
        QCOMPARE(control<QComboBox>("cbType")->itemData(1, ChoiceNameRole).toString(),
                 QStringLiteral("Internet "));
        QCOMPARE(control<QLineEdit>("Edit1")->placeholderText(), QStringLiteral("Find"));
        QCOMPARE(control<QLineEdit>("Edit2")->placeholderText(), QStringLiteral("Find"));
        QCOMPARE(main->RecommendedHeaderText, QStringLiteral("Recommended "));
        QCOMPARE(main->AllStationsHeaderText, QStringLiteral("All Radios "));
        QCOMPARE(main->FavoritesHeaderText, QStringLiteral("Favorite radio stations"));

        SetLanguageCode(QStringLiteral("ru"));
        ApplyLanguage(false);
        QCOMPARE(control<QComboBox>("cbZhanr")->currentText(), QStringLiteral("Все жанры"));
        QCOMPARE(control<QLineEdit>("Edit1")->placeholderText(), QStringLiteral("Найти"));
        QCOMPARE(main->RecommendedHeaderText, QStringLiteral("Рекомендуем"));
    }

    // SaveMainState writes the volume, the quality index, the height and stay-on-top under vvol,
    // iquality, hheight and zakr, and sstate as false. LoadMainState then undoes the changed
    // values: volslide follows volbar, and CurrentQuality follows the quality index.
    void mainStateRoundTrip() {
        main->volbar->setValue(37);
        main->cbQuality->setCurrentIndex(0);
        main->obZakr->setChecked(true);
        main->resize(main->width(), 520);
        main->move(40, 60);
        SaveMainState();
        QCOMPARE(RegReadInteger(QStringLiteral("vvol"), -1), 37);
        QCOMPARE(RegReadInteger(QStringLiteral("iquality"), -1), 0);
        QCOMPARE(RegReadInteger(QStringLiteral("hheight"), -1), 520);
        QCOMPARE(RegReadBool(QStringLiteral("zakr"), false), true);
        QCOMPARE(RegReadBool(QStringLiteral("sstate"), true), false);
        // Not remembered while the option is off.
        QCOMPARE(RegReadInteger(QStringLiteral("acch"), -99), -99);

        main->volbar->setValue(100);
        main->cbQuality->setCurrentIndex(1);
        main->resize(main->width(), 450);
        LoadMainState();
        QCOMPARE(main->volbar->value(), 37);
        QCOMPARE(main->volslide->value(), 37);
        QCOMPARE(main->cbQuality->currentIndex(), 0);
        QCOMPARE(main->CurrentQuality, 0);
        QCOMPARE(main->height(), 520);
    }

    // A genre index of 57, beyond the list, leaves the genre list at 0, while the valid quality
    // index 2 is applied. A negative left position does not stop the restore either.
    void restoringOutOfRangeIndexesGoesOn() {
        RegWriteInteger(QStringLiteral("izhanr"), 57);
        RegWriteInteger(QStringLiteral("iquality"), 2);
        RegWriteInteger(QStringLiteral("lleft"), -31);
        LoadMainState();
        QCOMPARE(main->cbZhanr->currentIndex(), 0);
        QCOMPARE(main->cbQuality->currentIndex(), 2);
    }

    void startupCompletionRestoresStayOnTop_data() {
        QTest::addColumn<bool>("alreadyOnTop");
        QTest::newRow("was off") << false;
        QTest::newRow("user had switched it on") << true;
    }

    // With the remember option ticked and zakr stored as true, Timer3Timer stops Timer3 and sets
    // stay-on-top, tag 1, whichever state the button had. The window must still be visible,
    // because changing window flags hides a widget in Qt. The option is unticked at the end so the
    // later slots are not affected.
    void startupCompletionRestoresStayOnTop() {
        QFETCH(bool, alreadyOnTop);
        main->obZakr->setChecked(alreadyOnTop);
        main->obZakr->setProperty("tag", alreadyOnTop ? 1 : 0);
        Forms::Config->chRememberchannel->setChecked(true);
        RegWriteBool(QStringLiteral("zakr"), true);
        main->Timer3.start();
        main->Timer3Timer();
        QVERIFY(!main->Timer3.isActive());
        QVERIFY(main->obZakr->isChecked());
        QCOMPARE(main->obZakr->property("tag").toInt(), 1);
        QVERIFY(main->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(main->isVisible());
        main->obZakrClick(); // and the button turns it off again
        QVERIFY(!(main->windowFlags() & Qt::WindowStaysOnTopHint));
        QCOMPARE(main->obZakr->property("tag").toInt(), 0);
        Forms::Config->chRememberchannel->setChecked(false);
    }

    // The width can only be the default 367, while the height can shrink no lower than 400.
    void minimumHeightAndFixedWidth() {
        QCOMPARE(main->minimumHeight(), 400);
        QCOMPARE(main->minimumWidth(), 367);
        QCOMPARE(main->maximumWidth(), 367);
    }

    void cleanupTestCase() { windows.reset(); }
};

int main(int argc, char** argv) {
    // A user of its own: fresh settings, data and music folders.
    QTemporaryDir home;
    wavelux::test::UsePrivateUser(home.path());
    QApplication app(argc, argv);
    InstallStyleBook(app);
    // Nothing is written to the settings before this point, which the first-start check in
    // initTestCase needs.
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_main_window.moc"
