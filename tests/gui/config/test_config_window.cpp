// The settings window as the player builds it: its control tree, pages, save
// and close, the settings surviving a restart, texts in both languages,
// presets, the alarm with its station chooser, the countdown's actions, the
// links and the keys it hands to the main window.
#include "HostileFiles.h"
#include "PrivateUser.h"
#include "WaitBounds.h"
#include "logic/InterfaceTexts.h"
#include "logic/SettingsValues.h"
#include "platform/Clock.h"
#include "platform/ProtectedSecret.h"
#include "platform/SettingsStore.h"
#include "platform/SystemActions.h"
#include "platform/UrlOpener.h"
#include "windows/ApplyLanguage.h"
#include "windows/Forms.h"
#include "windows/PlayerWindows.h"
#include "windows/common/FilterCombo.h"
#include "windows/common/StyleBook.h"
#include "windows/main/FMain.h"
#include "windows/settings/ChooserBox.h"
#include "windows/settings/FBudChan.h"
#include "windows/settings/FConfig.h"
#include "windows/settings/SettingsBulk.h"
#include "windows/settings/TrackBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QValidator>
#include <memory>

using namespace wavelux;
using namespace wavelux::test;

namespace {

// When this variable is set, main runs RunClosingPlayer instead of the tests; the close test
// starts this same program with it in the child's environment. Only its presence is checked, not
// its value.
constexpr char kChildRole[] = "WAVELUX_CONFIG_TEST_CHILD";

// What the equaliser controls asked of the engine.
struct RecordingEqualizer : EqualizerTarget {
    // Each call the controls made, as text and in order: "band N gain", "on" followed by the ten
    // gains joined by commas, or "off".
    QStringList calls;
    // QString::number prints whole gains without a fraction. For example, ten gains where only
    // band 4 is 15 read "0,0,0,0,15,0,0,0,0,0".
    void Enable(const EqualizerGains& gains) override {
        QStringList text;
        for (float gain : gains)
            text << QString::number(gain);
        calls << QStringLiteral("on ") + text.join(u',');
    }
    void Disable() override { calls << QStringLiteral("off"); }
    void SetBand(int band, float gain) override {
        calls << QStringLiteral("band %1 %2").arg(band).arg(gain);
    }
};

// Builds a catalogue row with only an id, a name read as UTF-8 and a stream address in med; the
// chooser tests tell stations apart by these three.
FChannels Station(int id, const char* name, const char* med) {
    FChannels row;
    row.data.id = id;
    row.data.name = QString::fromUtf8(name);
    row.data.med = med;
    return row;
}

} // namespace

// One PlayerWindows is built in initTestCase and shared by every test function, and QtTest runs
// them in declaration order. State left by one test is what a later one starts from: the chosen
// station, a preset file rewritten or removed, the language.
class ConfigWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlayerWindows> windows;
    // main, config and chooser point into windows owned by PlayerWindows and reached through the
    // Forms globals. They stay valid until cleanupTestCase resets windows.
    TMain* main = nullptr;
    TConfig* config = nullptr;
    TBudilnikchan* chooser = nullptr;
    // Holds the key file that protects the stored password in settingsSurviveARestart.
    QTemporaryDir scratch;

    // Searches the whole child tree of the settings window by object name, so controls inside the
    // page panels are found as well. Returns nullptr when no control has that name.
    template <class T = QWidget> T* control(const char* name) {
        return config->findChild<T*>(QString::fromLatin1(name));
    }

    // Replaces the catalogue and runs the chooser's rebuild directly. Timer2 is started first
    // because the handler stops it once the list is built and leaves it running while a catalogue
    // build is still going. Its state after the call shows which case happened.
    void useStations(std::vector<FChannels> rows) {
        main->c_channels = std::move(rows);
        chooser->Timer2.start();
        chooser->Timer2Timer();
    }

    // Shows the message box's text once Loadequal has opened it.
    QString loadPresetExpectingBox(int index) {
        // The text is shared with the poll lambda because that lambda runs inside the message
        // box's own event loop, while DoClickEqual is still blocked. The value is read only after
        // DoClickEqual returns.
        auto text = std::make_shared<QString>();
        // Polls until the box is up: it becomes the active modal widget only
        // once its own event loop runs.
        auto* poll = new QTimer(this);
        poll->setInterval(10);
        connect(poll, &QTimer::timeout, this, [text, poll] {
            // Every 10 ms the poll looks for a modal message box. Accepting the box ends the box's
            // loop, which lets DoClickEqual return.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                *text = box->text();
                box->accept();
                // deleteLater only queues the deletion, so stopping the same timer right after is
                // still valid.
                poll->deleteLater();
                poll->stop();
            }
        });
        poll->start();
        // DoClickEqual acts on the preset chosen in the combo, so the index is set first.
        config->cbSettinggsequal->setCurrentIndex(index);
        config->DoClickEqual();
        return *text;
    }

private slots:
    // The windows are built once. Forms::Config and Forms::Budilnikchan then point to the settings
    // window and the station chooser that PlayerWindows created.
    void initTestCase() {
        windows = std::make_unique<PlayerWindows>(nullptr);
        main = &windows->main();
        config = Forms::Config;
        chooser = Forms::Budilnikchan;
        QVERIFY(config && chooser);
        // The presets as the installation seeds them.
        QDir().mkpath(main->PathEq);
        // The seeded presets are copied into the player's preset folder. Any existing file is
        // removed first because QFile::copy does not overwrite.
        const QDir seed(QStringLiteral(WAVELUX_SOURCE_DIR "/player/resources/seed/eq"));
        for (const QString& name : seed.entryList(QDir::Files)) {
            QFile::remove(main->PathEq + name);
            QVERIFY(QFile::copy(seed.filePath(name), main->PathEq + name));
        }
        // englishTexts applies the same six steps again after each language switch.
        for (int step : {7, 8, 9, 10, 12, 15})
            ApplyConfigTexts(*config, step);
    }

    // Checks the state right after construction. The window is hidden, frameless and translucent,
    // and it is on the about page. Both timers are stopped with one-second intervals, and the
    // selections are at their defaults.
    void createdHiddenOnTheAboutPage() {
        QCOMPARE(config->objectName(), QStringLiteral("Config"));
        QCOMPARE(config->size(), QSize(555, 375));
        QVERIFY(config->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(config->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(!config->isVisible());
        QVERIFY(control<QRadioButton>("bAboutusCfg")->isChecked());
        QVERIFY(config->panAboutus->isVisibleTo(config));
        QVERIFY(!config->panOsnovnoe->isVisibleTo(config));
        QVERIFY(!config->panPalner->isVisibleTo(config));
        QCOMPARE(config->ePass->echoMode(), QLineEdit::Password);
        QVERIFY(!config->Timer1.isActive() && !config->Timer2.isActive());
        QCOMPARE(config->Timer1.interval(), 1000);
        QCOMPARE(config->Timer2.interval(), 1000);
        QCOMPARE(config->lPath->text(), main->Pathmusic);
        // The buffer label shows its value with two digits.
        QCOMPARE(config->lbuffsec->text(), QStringLiteral("05"));
        QCOMPARE(config->cbSettinggsequal->count(), 14);
        QCOMPARE(config->cbLanguage->count(), 2);
        QCOMPARE(config->cbLanguage->itemText(0), QStringLiteral("Русский"));
        QCOMPARE(config->cbLanguage->itemText(1), QStringLiteral("English"));
        QCOMPARE(config->cbLanguage->currentIndex(), 0);
        QCOMPARE(config->cbtaction->count(), 3);
        QCOMPARE(config->cbtaction->currentIndex(), 0);
        // Each of the four time edits starts at "00". Its validator rejects text with a letter,
        // such as "1a", outright rather than as unfinished input.
        for (QLineEdit* edit :
             {config->lbHour, config->lbMinutes, config->ltHour, config->ltMinutes}) {
            QCOMPARE(edit->text(), QStringLiteral("00"));
            QString typed = QStringLiteral("1a");
            int at = 0;
            QCOMPARE(edit->validator()->validate(typed, at), QValidator::Invalid);
        }
        QCOMPARE(chooser->size(), QSize(275, 297));
        QVERIFY(chooser->windowFlags() & Qt::WindowStaysOnTopHint);
        // The chooser is either still waiting for a catalogue with Timer2 running, or its list is
        // empty.
        QVERIFY(chooser->Timer2.isActive() || chooser->ListBox1->count() == 0);
    }

    // Each row's data tag is the control's object name. Geometries are relative to the parent,
    // which is why eq1 and lbHour have small coordinates inside their page or white box. look is a
    // dynamic property; rows without a look expect an empty string, which also matches a control
    // that lacks the property.
    void controlTree_data() {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("look");
        auto row = [](const char* name, QRect geometry, const char* look = "") {
            QTest::newRow(name) << geometry << QString::fromLatin1(look);
        };
        row("bgCfg", {1, 1, 552, 371}, "cfgBody");
        row("TopBarCfg", {1, 9, 550, 25}, "cfgTopBar");
        row("bClose", {525, 1, 21, 22}, "bCloseStyle1");
        row("smalLogoWx", {6, 3, 18, 18});
        row("ltopTitle", {374, 0, 149, 24}, "cfgTitle");
        row("bOsnovCfg", {1, 117, 154, 38}, "cfgTab");
        row("bPalnerCfg", {1, 154, 154, 38}, "cfgTab");
        row("bAboutusCfg", {1, 191, 154, 38}, "cfgTab");
        row("panOsnovnoe", {153, 44, 391, 320}, "cfgPage");
        row("panPalner", {153, 44, 391, 320}, "cfgPage");
        row("panAboutus", {153, 44, 391, 320}, "cfgPage");
        row("cbEqual", {8, 6, 193, 19}, "cfgCheck");
        row("cbSettinggsequal", {201, 5, 177, 21}, "cfgCombo");
        row("eq1", {9, 31, 20, 60}, "cfgEqBar");
        row("eq6", {202, 31, 20, 60}, "cfgEqBar");
        row("eq10", {357, 31, 20, 60}, "cfgEqBar");
        row("lBuffer", {13, 94, 116, 17});
        row("lbuffsec", {114, 95, 23, 17});
        row("lsec", {144, 94, 29, 17});
        row("bufbar", {175, 94, 196, 20}, "cfgBufBar");
        row("ldir", {13, 115, 130, 17});
        row("lPath", {154, 114, 165, 17});
        row("bselectdir", {325, 113, 48, 22}, "cfgButtonBold");
        row("bgosnovline", {15, 132, 305, 1}, "cfgLine");
        row("chUpdate", {8, 135, 361, 19}, "cfgCheck");
        row("SliceT", {8, 156, 369, 19}, "cfgCheck");
        row("chRememberchannel", {8, 177, 369, 19}, "cfgCheck");
        row("chRememberfilters", {8, 198, 377, 19}, "cfgCheck");
        row("lLanguage", {31, 221, 145, 17});
        row("cbLanguage", {159, 220, 219, 21}, "cfgCombo");
        row("chProxy", {8, 244, 145, 19}, "cfgCheck");
        row("eIpAddres", {139, 245, 171, 18}, "cfgEdit");
        row("ePort", {314, 245, 64, 18}, "cfgEdit");
        row("eLogin", {11, 267, 182, 18}, "cfgEdit");
        row("ePass", {198, 267, 180, 18}, "cfgEdit");
        row("bApply", {224, 291, 153, 22}, "cfgButton");
        row("chBud", {8, 8, 120, 22}, "cfgCheck");
        row("Rectangle1", {107, 36, 177, 41}, "cfgWhiteBox");
        row("lbHour", {36, 0, 51, 40}, "cfgTimeEdit");
        row("lbMinutes", {94, 0, 51, 40}, "cfgTimeEdit");
        row("lbdots", {191, 35, 14, 37}, "cfgTimeDots");
        row("bbupH", {119, 39, 22, 17}, "cfgArrowUp");
        row("bbdownH", {119, 57, 22, 17}, "cfgArrowDown");
        row("bbupM", {252, 39, 22, 17}, "cfgArrowUp");
        row("bbdownM", {252, 57, 22, 17}, "cfgArrowDown");
        row("lpradio", {31, 93, 73, 17});
        row("cbbchannel", {107, 90, 275, 22}, "cfgCombo");
        row("lactioncommand", {113, 90, 241, 21});
        row("bbstart", {213, 122, 169, 27}, "cfgButton");
        row("chTim", {8, 161, 120, 19}, "cfgCheck");
        row("Rectangle2", {106, 186, 177, 41}, "cfgWhiteBox");
        row("ltHour", {35, -1, 51, 40}, "cfgTimeEdit");
        row("ltMinutes", {94, -1, 51, 40}, "cfgTimeEdit");
        row("ltdots", {189, 184, 14, 37}, "cfgTimeDots");
        row("tbupH", {117, 189, 22, 17}, "cfgArrowUp");
        row("tbdownH", {117, 207, 22, 17}, "cfgArrowDown");
        row("tbupM", {251, 189, 22, 17}, "cfgArrowUp");
        row("tbdownM", {251, 207, 22, 17}, "cfgArrowDown");
        row("cbtaction", {106, 241, 278, 22}, "cfgCombo");
        row("tbStart", {214, 275, 169, 28}, "cfgButton");
        row("bigLogoWx", {19, 8, 142, 142});
        row("lAboutusTitle", {125, 7, 262, 18}, "cfgAboutTitle");
        row("bgfoncreate", {209, 32, 166, 41}, "cfgWhiteBox");
        row("lVersion", {209, 32, 96, 41});
        row("bCreate", {212, 82, 86, 23}, "cfgButton");
        row("lyouradio", {301, 84, 88, 17});
        row("bHelp", {358, 138, 16, 14}, "cfgHelp");
        row("bgline", {19, 155, 358, 1}, "cfgLine");
        row("bWxsite", {19, 158, 222, 17}, "cfgSiteLink");
        // As wide as the separator above it: the 277 pixels were measured
        // for a narrower font than the system's.
        row("lOpisanie", {19, 175, 358, 48}, "cfgDescription");
        row("bIos", {136, 231, 122, 34}, "cfgButton");
        row("bAndroid", {261, 231, 122, 34}, "cfgButton");
        row("lwisoc", {32, 285, 257, 19});
        row("bVk", {292, 283, 21, 21}, "cfgVk");
        row("bFaceBook", {319, 283, 21, 21}, "cfgFacebook");
        row("bTwiter", {346, 283, 21, 21}, "cfgTwitter");
    }

    // The data tag doubles as the object name; QVERIFY2 prints it when the control is missing.
    void controlTree() {
        QFETCH(QRect, geometry);
        QFETCH(QString, look);
        QWidget* widget = control(QTest::currentDataTag());
        QVERIFY2(widget, QTest::currentDataTag());
        QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(widget->property("look").toString(), look);
    }

    // Each band slider carries its band index, 0 to 9, in its tag. Its integer range is 0 to 30
    // times TrackBar::Scale, while Value and SetValue work in the unscaled 0 to 30 used throughout
    // these tests.
    void bandSlidersCarryTheirBand() {
        for (int band = 0; band < 10; ++band) {
            QCOMPARE(config->eq[size_t(band)]->property("tag").toInt(), band);
            QCOMPARE(config->eq[size_t(band)]->minimum(), 0);
            QCOMPARE(config->eq[size_t(band)]->maximum(), 30 * TrackBar::Scale);
        }
    }

    // Choosing a page also sets the main window's two buttons. The first page checks obCfg and
    // releases obTimer, and the planner page does the reverse. The about page leaves both as they
    // were.
    void pagesPressAndReleaseTheMainButtons() {
        main->obCfg->setChecked(false);
        main->obTimer->setChecked(true);
        config->setOsnov();
        QVERIFY(config->bOsnovCfg->isChecked());
        QVERIFY(main->obCfg->isChecked() && !main->obTimer->isChecked());
        QVERIFY(config->panOsnovnoe->isVisibleTo(config) &&
                !config->panPalner->isVisibleTo(config));
        config->bPalnerCfg->click();
        QVERIFY(config->bPalnerCfg->isChecked());
        QVERIFY(main->obTimer->isChecked() && !main->obCfg->isChecked());
        QVERIFY(config->panPalner->isVisibleTo(config) && !config->panAboutus->isVisibleTo(config));
        config->bAboutusCfg->click();
        QVERIFY(config->panAboutus->isVisibleTo(config) && !config->panPalner->isVisibleTo(config));
        QVERIFY(main->obTimer->isChecked() && !main->obCfg->isChecked()); // kept
    }

    // bApply and bClose both save and hide. Each read passes a default opposite to the expected
    // value, so a passing read shows the stored value and not the fallback.
    void saveAndCloseBothSave() {
        config->show();
        config->setOsnov();
        config->chUpdate->setChecked(false);
        config->bApply->click();
        QVERIFY(!config->isVisible());
        // Saving with bApply releases obCfg, while bClose below releases both main buttons.
        QVERIFY(!main->obCfg->isChecked());
        QCOMPARE(RegReadBool(QStringLiteral("onupdate"), true), false);

        config->show();
        config->setPlaner();
        main->obCfg->setChecked(true);
        config->chUpdate->setChecked(true);
        config->bClose->click();
        QVERIFY(!config->isVisible());
        QVERIFY(!main->obCfg->isChecked() && !main->obTimer->isChecked());
        QCOMPARE(RegReadBool(QStringLiteral("onupdate"), false), true);
        QVERIFY(config->panPalner->isVisibleTo(config)); // the last page stays
    }

    // Each row gives a control, the value written before saving and the value a new window must
    // show. The slider eq8, written as 22.7, reads back 22, and bufbar, written as 3.5, reads back
    // 4. The password holds a quote and a backslash, which must come back unchanged.
    void settingsSurviveARestart_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("restored");
        auto row = [](const char* name, QVariant written, QVariant restored) {
            QTest::newRow(name) << QString::fromLatin1(name) << written << restored;
        };
        row("cbEqual", true, true);
        row("chUpdate", false, false);
        row("SliceT", true, true);
        row("chRememberchannel", true, true);
        row("chRememberfilters", false, false);
        row("chProxy", true, true);
        row("eq1", 0.0, 0.0);
        row("eq3", 30.0, 30.0);
        row("eq8", 22.7, 22.0); // truncated
        row("eq10", 7.0, 7.0);
        row("bufbar", 3.5, 4.0); // half to the even neighbour
        row("cbSettinggsequal", 11, 11);
        row("lPath", QStringLiteral("/srv/записи/"), QStringLiteral("/srv/записи/"));
        row("eIpAddres", QStringLiteral("10.0.0.7"), QStringLiteral("10.0.0.7"));
        row("ePort", QStringLiteral("3128"), QStringLiteral("3128"));
        row("eLogin", QStringLiteral("пользователь"), QStringLiteral("пользователь"));
        row("ePass", QStringLiteral("s3cr\"et\\"), QStringLiteral("s3cr\"et\\"));
    }

    void settingsSurviveARestart() {
        QFETCH(QString, control);
        QFETCH(QVariant, written);
        QFETCH(QVariant, restored);
        // The password is protected with a key file in scratch rather than the desktop's secret
        // service, so no running service is needed. ScopedInstance makes this ProtectedSecret the
        // current one for the rest of this test function.
        ProtectedSecret::Options options;
        options.useSecretService = false;
        options.keyFilePath = scratch.filePath(QStringLiteral("wavelux.key"));
        ProtectedSecret secret(options);
        ScopedInstance<ProtectedSecret> useSecret(secret);

        // Writes a value through the control's own type. A control of none of these types is left
        // unchanged.
        auto set = [&](TConfig& window, const QVariant& value) {
            QWidget* widget = window.findChild<QWidget*>(control);
            if (auto* box = qobject_cast<QCheckBox*>(widget))
                box->setChecked(value.toBool());
            else if (auto* bar = qobject_cast<TrackBar*>(widget))
                bar->SetValue(value.toDouble());
            else if (auto* combo = qobject_cast<QComboBox*>(widget))
                combo->setCurrentIndex(value.toInt());
            else if (auto* label = qobject_cast<QLabel*>(widget))
                label->setText(value.toString());
            else if (auto* edit = qobject_cast<QLineEdit*>(widget))
                edit->setText(value.toString());
        };
        // Reads the value back in the same way. TrackBar::Value gives a double, which compares
        // against the double restored values; the last case treats the control as a line edit.
        auto get = [&](TConfig& window) -> QVariant {
            QWidget* widget = window.findChild<QWidget*>(control);
            if (auto* box = qobject_cast<QCheckBox*>(widget))
                return box->isChecked();
            if (auto* bar = qobject_cast<TrackBar*>(widget))
                return bar->Value();
            if (auto* combo = qobject_cast<QComboBox*>(widget))
                return combo->currentIndex();
            if (auto* label = qobject_cast<QLabel*>(widget))
                return label->text();
            return qobject_cast<QLineEdit*>(widget)->text();
        };

        set(*config, written);
        // Stores what the shared window now shows, as its save buttons do.
        SaveSettings(*config);
        {
            // The next start: a new window that reads the stored values back.
            TConfig next;
            // A second TConfig, built after the save, reads the stored values back as the next
            // start would; it is destroyed at the end of this block.
            QCOMPARE(get(next), restored);
            // After a restart with the slider written as 3.5, the buffer label must read "45".
            if (control == QLatin1String("bufbar"))
                QCOMPARE(next.lbuffsec->text(), QStringLiteral("45"));
            // The restored preset index is also held in EqualizerIndex, not only in the combo.
            if (control == QLatin1String("cbSettinggsequal"))
                QCOMPARE(next.EqualizerIndex, 11);
        }
        // Forms::Config is pointed back at the shared window once the second one is gone, so later
        // tests reach the right window through it.
        Forms::Config = config;
        if (control == QLatin1String("ePass")) {
            // Never in clear: protected binary data.
            const auto stored = CurrentSettingsStore().Read(QStringLiteral("onpass"));
            QVERIFY(stored && std::holds_alternative<QByteArray>(*stored));
            QVERIFY(!std::get<QByteArray>(*stored).contains("s3cr"));
        }
    }

    // Each language switch is followed by the six text steps, as at start-up. The trailing spaces
    // in several English texts are part of the expected strings.
    void englishTexts() {
        SetLanguageCode(QStringLiteral("en"));
        for (int step : {7, 8, 9, 10, 12, 15})
            ApplyConfigTexts(*config, step);
        QCOMPARE(config->bOsnovCfg->text(), QStringLiteral("Settings"));
        QCOMPARE(config->bPalnerCfg->text(), QStringLiteral("Planner "));
        QCOMPARE(config->cbEqual->text(), QStringLiteral("Enable equalizer "));
        QCOMPARE(config->lsec->text(), QStringLiteral("kb"));
        QCOMPARE(config->bApply->text(), QStringLiteral("Save "));
        QCOMPARE(config->cbSettinggsequal->itemText(0), QStringLiteral("Default "));
        // The preset names are held in EqualizerItems as well as in the combo, and both follow the
        // language.
        QCOMPARE(config->EqualizerItems[0].name, QStringLiteral("Default "));
        QCOMPARE(config->cbSettinggsequal->itemText(11), QStringLiteral("Rock"));
        QCOMPARE(config->cbtaction->itemText(0), QStringLiteral("Stop playing "));
        QCOMPARE(config->cbtaction->itemText(2), QStringLiteral("Shut down the computer "));
        QCOMPARE(config->bbstart->text(), QStringLiteral("Set"));
        QCOMPARE(config->tbStart->text(), QStringLiteral("Run "));
        QCOMPARE(config->chBud->text(), QStringLiteral("Alarm clock "));
        QCOMPARE(config->lVersion->text(), QStringLiteral("Version 4.0.4"));
        QCOMPARE(config->lwisoc->text(), QStringLiteral("We are in social networks:"));
        QCOMPARE(config->ltopTitle->text(), QStringLiteral("Player settings"));

        // Switching back to Russian leaves the shared language as the later tests expect it.
        SetLanguageCode(QStringLiteral("ru"));
        for (int step : {7, 8, 9, 10, 12, 15})
            ApplyConfigTexts(*config, step);
        QCOMPARE(config->bOsnovCfg->text(), QStringLiteral("Основные"));
        QCOMPARE(config->lVersion->text(), QStringLiteral("Версия 4.0.4"));
        QCOMPARE(config->cbSettinggsequal->itemText(0), QStringLiteral("По Умолчанию"));
        QCOMPARE(config->cbtaction->itemText(1), QStringLiteral("Закрыть программу"));
        QCOMPARE(config->ltopTitle->text(), QStringLiteral("Настройки плеера"));
    }

    // DoClickLang applies the combo's choice. It sets the language code and LanguageIndex, and it
    // marks the main window's update button with tag 1 while the new language's catalogue is
    // fetched.
    void choosingALanguageAppliesItWithReload() {
        config->cbLanguage->setCurrentIndex(1);
        config->DoClickLang();
        QCOMPARE(LanguageCode(), QStringLiteral("en"));
        QCOMPARE(config->LanguageIndex, 1);
        // The catalogue of the new language is being fetched.
        QCOMPARE(main->obUpdate->property("tag").toInt(), 1);
        // Closed without a choice: the current language stays shown.
        config->cbLanguage->setCurrentIndex(0);
        // cbLanguageClosePopup puts the combo back on the language in use, so the index set just
        // before is dropped.
        config->cbLanguageClosePopup();
        QCOMPARE(config->cbLanguage->currentText(), QStringLiteral("English"));
        // The same language again still applies it.
        main->obUpdate->setProperty("tag", 0);
        config->DoClickLang();
        QCOMPARE(main->obUpdate->property("tag").toInt(), 1);
        config->cbLanguage->setCurrentIndex(0);
        // Choosing Russian again restores the shared language. The wait lets the catalogue fetch
        // finish, so CatalogueThreadHandle is back to 0 before the chooser tests set it
        // themselves.
        config->DoClickLang();
        QCOMPARE(LanguageCode(), QStringLiteral("ru"));
        QTRY_COMPARE_WITH_TIMEOUT(main->CatalogueThreadHandle, 0, bound::kWindowMs);
    }

    // All sliders start at 15, so loading Rock moves every one of them and each move reaches the
    // engine. The gain sent is 15 minus the slider value: Rock's first band at 10 gives "band 0
    // 5", and its third at 18 gives "band 2 -3".
    void presets() {
        for (TrackBar* bar : config->eq)
            bar->SetValue(15);
        RecordingEqualizer engine;
        // The recording engine is lent for this test only and unset at the end, before it goes out
        // of scope.
        config->Equalizer = &engine;
        config->cbSettinggsequal->setCurrentIndex(11); // Rock
        config->DoClickEqual();
        const int rock[] = {10, 12, 18, 20, 17, 13, 10, 9, 9, 9};
        for (int band = 0; band < 10; ++band)
            QCOMPARE(config->eq[size_t(band)]->Value(), double(rock[band]));
        QCOMPARE(config->EqualizerIndex, 11);
        QCOMPARE(engine.calls.size(), 10); // every slider moved
        QCOMPARE(engine.calls[0], QStringLiteral("band 0 5"));
        QCOMPARE(engine.calls[2], QStringLiteral("band 2 -3"));

        // The same preset again: nothing moves, nothing is set.
        engine.calls.clear();
        config->DoClickEqual();
        QVERIFY(engine.calls.isEmpty());

        // Opened and closed without a choice: the chosen preset stays shown.
        config->cbSettinggsequal->setCurrentIndex(3);
        config->cbSettinggsequalClosePopup();
        QCOMPARE(config->cbSettinggsequal->currentIndex(), 11);

        // A damaged file: the lines before the bad one load, the box says why.
        QFile party(config->EqualizerItems[8].fname);
        QVERIFY(party.open(QIODevice::WriteOnly | QIODevice::Truncate));
        party.write("1\r\n40\r\nloud\r\n4\r\n");
        party.close();
        const QString message = loadPresetExpectingBox(8);
        QVERIFY2(message.contains(QStringLiteral("'loud'")), qPrintable(message));
        QCOMPARE(config->eq[0]->Value(), 1.0);
        QCOMPARE(config->eq[1]->Value(), 30.0);
        QCOMPARE(config->eq[2]->Value(), 18.0); // Rock's value kept
        QCOMPARE(config->EqualizerIndex, 8);

        // A deleted preset file shows a box naming the file's path and moves no slider, so band 0
        // keeps the 1 loaded above. This file stays deleted for the rest of the run.
        QVERIFY(QFile::remove(config->EqualizerItems[12].fname));
        const QString missing = loadPresetExpectingBox(12);
        QVERIFY2(missing.contains(config->EqualizerItems[12].fname), qPrintable(missing));
        QCOMPARE(config->eq[0]->Value(), 1.0);
        config->Equalizer = nullptr;
    }

    // A preset that is a pipe or a device: the error box names it at once,
    // nothing is read, and no slider moves.
    void presetThatIsNoFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a named pipe") << "pipe";
        QTest::newRow("a link to a device that reads zeros") << "device link";
    }
    // PlantedFile puts a named pipe or a link to a zero-reading device at the path of preset 10.
    // The two-second bound shows the load neither waited on the pipe nor kept reading the device.
    // The sliders still at 15 show nothing was applied. Afterwards the reggae seed file is copied
    // back, so preset 10 is an ordinary file again.
    void presetThatIsNoFile() {
        QFETCH(QString, kind);
        const QString path = config->EqualizerItems[10].fname;
        QFile::remove(path);
        QTemporaryDir scratch;
        const PlantedFile planted(kind, path, scratch.path());
        QVERIFY(planted.valid());
        for (TrackBar* bar : config->eq)
            bar->SetValue(15);
        QElapsedTimer clock;
        clock.start();
        const QString message = loadPresetExpectingBox(10);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(message.contains(path), qPrintable(message));
        for (TrackBar* bar : config->eq)
            QCOMPARE(bar->Value(), 15.0);
        QVERIFY(planted.Untouched());
        QFile::remove(path);
        QVERIFY(QFile::copy(
            QStringLiteral(WAVELUX_SOURCE_DIR "/player/resources/seed/eq/reggae.txt"), path));
    }

    // The five expected calls trace as follows. With the box off, moving band 4 to 0 still sends
    // "band 4 15". Ticking the box sends "on" with the ten gains, and unticking it sends "off".
    // ApplyEqualizer with the box off sends nothing. Ticking again sends "on", and ApplyEqualizer
    // with the box on sends "on" once more.
    void equaliserBoxAndSliders() {
        RecordingEqualizer engine;
        config->Equalizer = &engine;
        for (TrackBar* bar : config->eq)
            bar->SetValue(15);
        config->cbEqual->setChecked(false);
        engine.calls.clear();
        config->eq[4]->SetValue(0);
        config->cbEqual->setChecked(true);
        config->cbEqual->setChecked(false);
        config->ApplyEqualizer(); // off: a new stream gets nothing
        config->cbEqual->setChecked(true);
        config->ApplyEqualizer();
        QCOMPARE(
            engine.calls,
            (QStringList{QStringLiteral("band 4 15"), QStringLiteral("on 0,0,0,0,15,0,0,0,0,0"),
                         QStringLiteral("off"), QStringLiteral("on 0,0,0,0,15,0,0,0,0,0"),
                         QStringLiteral("on 0,0,0,0,15,0,0,0,0,0")}));
        config->cbEqual->setChecked(false);
        config->Equalizer = nullptr;
    }

    // The window must be exposed for typed keys to reach the edits. Typing "75" into the minutes
    // is held to "59", and deleting all the text gives "00". A single typed hour digit stays
    // unpadded.
    void timeEditsAndArrows() {
        config->show();
        config->setPlaner();
        QVERIFY(QTest::qWaitForWindowExposed(config, bound::kWindowMs));
        config->lbMinutes->clear();
        QTest::keyClicks(config->lbMinutes, QStringLiteral("75"));
        QCOMPARE(config->lbMinutes->text(), QStringLiteral("59"));
        config->lbMinutes->selectAll();
        QTest::keyClick(config->lbMinutes, Qt::Key_Backspace);
        QCOMPARE(config->lbMinutes->text(), QStringLiteral("00"));
        config->lbHour->clear();
        QTest::keyClicks(config->lbHour, QStringLiteral("7"));
        QCOMPARE(config->lbHour->text(), QStringLiteral("7"));

        // The arrows wrap and update the planner: hour up from 23 gives 00, hour down from 00
        // gives 23, and minutes down from 00 gives 59. An arrow pads its result, so 8 up becomes
        // "09".
        config->lbHour->setText(QStringLiteral("23"));
        config->bbupH->click();
        QCOMPARE(config->lbHour->text(), QStringLiteral("00"));
        QCOMPARE(config->Planner.AlarmHour, 0);
        config->bbdownH->click();
        QCOMPARE(config->lbHour->text(), QStringLiteral("23"));
        QCOMPARE(config->Planner.AlarmHour, 23);
        config->bbdownM->click();
        QCOMPARE(config->lbMinutes->text(), QStringLiteral("59"));
        QCOMPARE(config->Planner.AlarmMinute, 59);
        config->ltMinutes->setText(QStringLiteral("8"));
        config->tbupM->click();
        QCOMPARE(config->ltMinutes->text(), QStringLiteral("09"));
        config->hide();
    }

    // Here the list reads альфа, Beta, Zeta FM, 7 Radio. The name starting with a digit comes
    // after the letters, and the one starting with '!' is left out, yet BudChannels keeps all five
    // rows. With no earlier choice, the label shows the catalogue's first row, Zeta FM with id 0,
    // not the list's first entry.
    void chooserListsTheCatalogueInAlphabetOrder() {
        useStations({Station(0, "Zeta FM", "http://z/med"), Station(1, "альфа", "http://a/med"),
                     Station(2, "!Bang", "http://b/med"), Station(3, "Beta", "http://beta/med"),
                     Station(4, "7 Radio", "http://7/med")});
        QVERIFY(!chooser->Timer2.isActive());
        QStringList shown;
        for (int i = 0; i < chooser->ListBox1->count(); ++i)
            shown << chooser->ListBox1->item(i)->text();
        QCOMPARE(shown, (QStringList{QStringLiteral("альфа"), QStringLiteral("Beta"),
                                     QStringLiteral("Zeta FM"), QStringLiteral("7 Radio")}));
        QCOMPARE(chooser->BudChannels.size(), size_t(5));
        QCOMPARE(config->lactioncommand->text(), QStringLiteral("Zeta FM")); // the first row
        QCOMPARE(config->AlarmChannelId, 0);

        // A build still running: the chooser waits.
        main->CatalogueThreadHandle = 1;
        // A nonzero CatalogueThreadHandle means a catalogue build is running. The rebuild then
        // leaves Timer2 running, and the next call after the handle returns to 0 builds the list
        // and stops it.
        chooser->Timer2.start();
        chooser->Timer2Timer();
        QVERIFY(chooser->Timer2.isActive());
        main->CatalogueThreadHandle = 0;
        chooser->Timer2Timer();
        QVERIFY(!chooser->Timer2.isActive());
    }

    // The chooser opens right under the station box. x is 100 for the window plus 153 for the page
    // plus 107 for the box, which gives 360. y is 80 plus 44 for the page plus 90 for the box plus
    // its height of 22 plus 1, which gives 237. A second showPopup closes it; choosing a row
    // closes it too and sets the label and AlarmChannelId.
    void chooserDropsDownUnderTheStationBox() {
        config->show();
        config->setPlaner();
        config->move(100, 80);
        config->cbbchannel->showPopup(); // a click on the box
        QVERIFY(chooser->isVisible());
        QVERIFY(chooser->PopupActive);
        QCOMPARE(chooser->pos(), QPoint(100 + 107 + 153, 80 + 22 + 90 + 44 + 1));
        config->cbbchannel->showPopup(); // again: it closes
        QVERIFY(!chooser->isVisible());
        config->cbbchannel->showPopup();
        chooser->DoClickchan(chooser->ListBox1->item(1)); // "Beta"
        QVERIFY(!chooser->isVisible());
        QCOMPARE(config->lactioncommand->text(), QStringLiteral("Beta"));
        // Beta, second in the sorted list, has id 3 in the catalogue.
        QCOMPARE(config->AlarmChannelId, 3);
        config->hide();
    }

    // Once the chooser is active and Timer1 is watching it, giving the foreground back to the
    // settings window closes it. This also clears PopupActive and stops Timer1.
    void chooserClosesWhenAnotherWindowTakesTheForeground() {
        config->show();
        config->setPlaner();
        config->cbbchannel->showPopup();
        QVERIFY(QTest::qWaitForWindowActive(chooser, bound::kWindowMs));
        QTRY_VERIFY_WITH_TIMEOUT(chooser->Timer1.isActive() && chooser->PopupActive,
                                 bound::kWindowMs);
        config->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!chooser->isVisible(), bound::kWindowMs);
        QVERIFY(!chooser->PopupActive);
        QVERIFY(!chooser->Timer1.isActive());
        config->hide();
    }

    // The chosen station is found again by its stream address. Of the two rows named Beta, the one
    // with Beta's old address, id 2, is kept. When no row has that address, the first row, Omega
    // with id 0, is chosen. AlarmStationRow gives the chosen station's row in the catalogue, or -1
    // when the catalogue is empty.
    void chosenStationKeptAcrossRebuilds() {
        // A new catalogue with the station elsewhere: still the one chosen.
        useStations({Station(0, "Beta", "http://other/med"), Station(1, "Omega", "http://o/med"),
                     Station(2, "Beta", "http://beta/med")});
        QCOMPARE(config->AlarmChannelId, 2);
        QCOMPARE(config->lactioncommand->text(), QStringLiteral("Beta"));
        QCOMPARE(config->AlarmStationRow(), 2);
        // Gone: the first station is chosen and shown.
        useStations({Station(0, "Omega", "http://o/med"), Station(1, "Beta", "http://else/med")});
        QCOMPARE(config->AlarmChannelId, 0);
        QCOMPARE(config->lactioncommand->text(), QStringLiteral("Omega"));
        QCOMPARE(config->AlarmStationRow(), 0);
        // An empty catalogue leaves the list empty and the label as it was.
        useStations({});
        QCOMPARE(chooser->ListBox1->count(), 0);
        QCOMPARE(config->lactioncommand->text(), QStringLiteral("Omega"));
        QCOMPARE(config->AlarmStationRow(), -1);
    }

    // Row 0 of ListBox1 is Beta after sorting, and Beta has id 1 here. The manual clock starts at
    // 23:00, so 07:05 is reached after 8 h 5 min, which is 29100 one-second ticks. The loop's
    // nine-hour bound only ends a run where the alarm never fires.
    void alarmPlaysItsStationOnceAtItsMinute() {
        useStations({Station(0, "Omega", "http://o/med"), Station(1, "Beta", "http://beta/med")});
        chooser->DoClickchan(chooser->ListBox1->item(0)); // "Beta" sorts first
        QCOMPARE(config->AlarmChannelId, 1);
        ManualClock clock(QDateTime(QDate(2024, 5, 6), QTime(23, 0, 0)));
        ScopedInstance<Clock> useClock(clock);
        QSignalSpy plays(config, &TConfig::PlayAlarmStation);

        // Without chBud ticked, bbstart does nothing and its tag stays 0.
        config->bbstart->click(); // unticked: nothing
        QCOMPARE(config->bbstart->property("tag").toInt(), 0);
        config->chBud->setChecked(true);
        config->lbHour->setText(QStringLiteral("7"));
        config->lbMinutes->setText(QStringLiteral("05"));
        config->bbstart->click();
        QCOMPARE(config->bbstart->property("tag").toInt(), 1);
        QCOMPARE(config->bbstart->text(), GetLangLine(37));
        QVERIFY(config->Timer1.isActive());
        // Typing another time while armed does not move it.
        config->lbHour->setText(QStringLiteral("9"));

        // A language applied meanwhile shows the idle text; it stays armed.
        ApplyConfigTexts(*config, 10);
        QCOMPARE(config->bbstart->text(), GetLangLine(38));
        QCOMPARE(config->bbstart->property("tag").toInt(), 1);

        for (int tick = 0; tick < 9 * 3600 && plays.isEmpty(); ++tick) {
            clock.AdvanceSeconds(1);
            config->Timer1Timer();
        }
        // The alarm fires once with the chosen station's id. It then unticks chBud, restores the
        // idle text, clears the tag and stops Timer1. Two further minutes of ticks bring no second
        // play.
        QCOMPARE(plays.count(), 1);
        QCOMPARE(plays[0][0].toInt(), 1);
        QCOMPARE(clock.Now(), QDateTime(QDate(2024, 5, 7), QTime(7, 5, 0)));
        QVERIFY(!config->chBud->isChecked());
        QCOMPARE(config->bbstart->property("tag").toInt(), 0);
        QCOMPARE(config->bbstart->text(), GetLangLine(38));
        QVERIFY(!config->Timer1.isActive());
        for (int tick = 0; tick < 120; ++tick) {
            clock.AdvanceSeconds(1);
            config->Timer1Timer();
        }
        QCOMPARE(plays.count(), 1);
    }

    // chBud and chTim exclude each other. Ticking one unticks the other, stops its timer and
    // resets its start button's tag and text.
    void tickingOneBoxDisarmsTheOther() {
        config->chTim->setChecked(true);
        config->tbStart->click();
        QCOMPARE(config->tbStart->property("tag").toInt(), 1);
        QVERIFY(config->Timer2.isActive());
        config->chBud->setChecked(true);
        QVERIFY(!config->chTim->isChecked());
        QCOMPARE(config->tbStart->property("tag").toInt(), 0);
        QCOMPARE(config->tbStart->text(), GetLangLine(39));
        QVERIFY(!config->Timer2.isActive());
        config->bbstart->click();
        QVERIFY(config->Timer1.isActive());
        config->chTim->setChecked(true);
        QVERIFY(!config->chBud->isChecked());
        QCOMPARE(config->bbstart->property("tag").toInt(), 0);
        QVERIFY(!config->Timer1.isActive());
        config->chTim->setChecked(false);
    }

    // RecordingSystemActions counts the requests instead of carrying them out. At 00:00 the
    // countdown acts on its first tick: one StopPlayback signal, then the box is unticked, the
    // button reset and Timer2 stopped.
    void countdownActions() {
        RecordingSystemActions system;
        ScopedInstance<SystemActions> useSystem(system);
        QSignalSpy stops(config, &TConfig::StopPlayback);

        // Stop playback after 00:00: at the first tick.
        config->ltHour->setText(QStringLiteral("00"));
        config->ltMinutes->setText(QStringLiteral("00"));
        config->chTim->setChecked(true);
        config->tbStart->click();
        QCOMPARE(config->tbStart->text(), GetLangLine(37));
        config->Timer2Timer();
        QCOMPARE(stops.count(), 1);
        QVERIFY(!config->chTim->isChecked());
        QCOMPARE(config->tbStart->property("tag").toInt(), 0);
        QCOMPARE(config->tbStart->text(), GetLangLine(39));
        QVERIFY(!config->Timer2.isActive());

        // Shut down after 00:01, the action chosen while it runs; one request.
        config->ltMinutes->setText(QStringLiteral("01"));
        config->chTim->setChecked(true);
        config->tbStart->click();
        QCOMPARE(config->Planner.TimerCountdown, 60);
        int ticks = 0;
        while (config->chTim->isChecked() && ticks < 100) {
            if (ticks == 30) {
                config->cbtaction->setCurrentIndex(2);
                config->DoClickTimerAction();
            }
            ++ticks;
            config->Timer2Timer();
        }
        QCOMPARE(ticks, 61);
        QCOMPARE(system.shutdowns, 1);
        QCOMPARE(stops.count(), 1);
        // Closing the action popup without a choice keeps the action in use, index 2. Index 0 is
        // then applied so later runs start from it.
        config->cbtaction->setCurrentIndex(0);
        config->cbtactionClosePopup();
        QCOMPARE(config->cbtaction->currentIndex(), 2);
        config->cbtaction->setCurrentIndex(0);
        config->DoClickTimerAction();
    }

    // The countdown's close ends the player as its close button does: the
    // window state is kept, the settings (kept only by the settings window's
    // own buttons) are not.
    void closingCountdownEndsThePlayerKeepingTheWindowState() {
        // The child, this same program, gets a home and XDG folders of its own under a temporary
        // directory, so its settings file is kept apart and can be read here. It must exit
        // normally with code 0. It must have stored "version" and "vvol", but not the equaliser
        // setting "onequal".
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
            environment.insert(QString::fromLatin1(variable),
                               home.path() + u'/' + QString::fromLatin1(variable));
        environment.insert(QString::fromLatin1(kChildRole), QStringLiteral("close"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(bound::kProcessMs));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // The child's settings file lies in a folder under its own XDG_CONFIG_HOME.
        QFile settings(home.path() + QStringLiteral("/XDG_CONFIG_HOME/Wavelux/wavelux.reg"));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray stored = settings.readAll();
        QVERIFY(stored.contains("\"version\""));
        QVERIFY2(stored.contains("\"vvol\"") && !stored.contains("\"onequal\""), stored);
    }

    // KeyUp carries key releases on to the main window. In a text box, only keys that are not
    // typed text are passed on, such as P with Control, or F1.
    void keysReachTheMainWindow() {
        config->show();
        config->setOsnov();
        config->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(config, bound::kWindowMs));
        QList<int> seen;
        const auto hook = connect(config, &TConfig::KeyUp, this,
                                  [&seen](QKeyEvent* event) { seen << event->key(); });
        config->ePort->setFocus();
        QTest::keyRelease(config->ePort, Qt::Key_Space, Qt::NoModifier);
        QTest::keyRelease(config->ePort, Qt::Key_V, Qt::NoModifier);
        QCOMPARE(seen, QList<int>{}); // typed text in a text box
        // Ctrl+P: the test releases the Control key after the letter.
        QTest::keyRelease(config->ePort, Qt::Key_P, Qt::ControlModifier);
        QTest::keyRelease(config->ePort, Qt::Key_F1, Qt::NoModifier);
        QCOMPARE(seen, (QList<int>{Qt::Key_P, Qt::Key_Control, Qt::Key_F1}));
        seen.clear();
        config->ePort->clearFocus();
        QVERIFY(!qobject_cast<QLineEdit*>(config->focusWidget()));
        QTest::keyRelease(config, Qt::Key_Space, Qt::NoModifier);
        QTest::keyRelease(config, Qt::Key_V, Qt::NoModifier);
        QCOMPARE(seen, (QList<int>{Qt::Key_Space, Qt::Key_V})); // once each, outside text boxes
        // The connection is removed so the lambda, which refers to the local list, never runs
        // after this test.
        disconnect(hook);
        config->hide();
    }

    // RecordingUrlOpener keeps each opened address instead of opening it, and the eight buttons
    // are clicked in the order of the expected list. The addresses come from the links section
    // that main writes before the run. In the share link, the page and the title are
    // percent-encoded with spaces as '+', so the title's bar with its spaces appears as "+%7C+".
    // The site button shows the host without its scheme.
    void aboutLinks() {
        RecordingUrlOpener opener;
        ScopedInstance<UrlOpener> useOpener(opener);
        for (QPushButton* button :
             {config->bWxsite, config->bCreate, config->bHelp, config->bIos, config->bAndroid,
              config->bVk, config->bTwiter, config->bFaceBook})
            button->click();
        QStringList opened;
        for (const QUrl& url : opener.opened)
            opened << QString::fromLatin1(url.toEncoded());
        QCOMPARE(opened.size(), 8);
        QCOMPARE(opened[0], QStringLiteral("http://site.example"));
        QCOMPARE(opened[1], QStringLiteral("http://site.example/radiohosting"));
        QCOMPARE(opened[2], QStringLiteral("http://site.example/mail.html"));
        QCOMPARE(opened[3], QStringLiteral("http://site.example/player-ios"));
        QCOMPARE(opened[4], QStringLiteral("http://site.example/play-android.html"));
        QCOMPARE(opened[5], QStringLiteral("http://vk.example/wavelux"));
        QCOMPARE(opened[6], QStringLiteral("https://twitter.example/wavelux"));
        QCOMPARE(opened[7],
                 QStringLiteral("https://facebook.example/sharer/sharer.php?src=pluso&u="
                                "http%3A%2F%2Fsite.example%2Fplayer&t=") +
                     QString::fromLatin1(
                         QByteArray("Программа для прослушивания интернет радио на компьютере | "
                                    "Радио онлайн")
                             .toPercentEncoding(" ")
                             .replace(' ', '+')));
        QVERIFY(opened[7].contains(QStringLiteral("+%7C+")));
        QCOMPARE(config->bWxsite->text(), QStringLiteral("site.example"));
    }

    // The windows are destroyed while the application object still exists.
    void cleanupTestCase() { windows.reset(); }
};

namespace {

// The child of the close test: a player whose countdown closes it.
int RunClosingPlayer() {
    // Runs only in the child. The countdown is ticked with action index 1 and started at its
    // initial 00:00, so it acts on the first tick. exec returns when that action ends the
    // application, and its result becomes the child's exit code, which the close test expects to
    // be 0.
    PlayerWindows windows(nullptr);
    TConfig& config = *Forms::Config;
    config.chTim->setChecked(true);
    config.cbtaction->setCurrentIndex(1);
    config.DoClickTimerAction();
    config.tbStart->click();
    return QApplication::exec();
}

} // namespace

// The environment variable decides the role. Only the parent sets up a private user and a settings
// file with the links section; the child takes its home from the environment its parent built.
int main(int argc, char** argv) {
    const bool child = qEnvironmentVariableIsSet(kChildRole);
    QTemporaryDir home;
    if (!child) {
        // A user of its own, and the maker's pages of a test installation.
        wavelux::test::UsePrivateUser(home.path());
        // Without the settings file the run cannot go on, and main returns 2.
        if (!wavelux::test::UseSettings(home.path(),
                                        "[links]\n"
                                        "site=http://site.example\n"
                                        "share_page=http://site.example/player\n"
                                        "share_facebook=https://facebook.example\n"
                                        "vk_group=http://vk.example/wavelux\n"
                                        "twitter_account=https://twitter.example/wavelux\n"))
            return 2;
    }
    QApplication app(argc, argv);
    // Quitting when the last window closes is turned off, because the tests hide and close windows
    // throughout. In the child, the countdown's action ends the application.
    QApplication::setQuitOnLastWindowClosed(false);
    // The style book is installed before any window is built, in the child as well as in the
    // tests.
    InstallStyleBook(app);
    if (child)
        return RunClosingPlayer();
    ConfigWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_config_window.moc"
