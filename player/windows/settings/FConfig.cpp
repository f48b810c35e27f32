/*
 * The settings window, 555 by 375 and borderless, has three pages (general, scheduler, about)
 * switched by radio tabs that mirror two toggles of the main window. The constructor builds and
 * connects the controls, watches the key events of every child, then loads the stored values.
 * Apply saves and hides the window; Close also unchecks the main window's toggles and then
 * applies. Key presses and releases are re-emitted as KeyDown and KeyUp, and ApplyConfigTexts puts
 * the interface lines on the controls one language step at a time.
 */
#include "windows/settings/FConfig.h"

#include "logic/InterfaceTexts.h"
#include "logic/LogError.h"
#include "logic/SettingsValues.h"
#include "logic/engine/NetworkOptions.h"
#include "logic/links/ShareAddress.h"
#include "platform/Configuration.h"
#include "platform/UrlOpener.h"
#include "windows/ApplyLanguage.h"
#include "windows/Forms.h"
#include "windows/common/FilterCombo.h"
#include "windows/main/FMain.h"
#include "windows/settings/ChoiceItems.h"
#include "windows/settings/SettingsBulk.h"
#include "windows/settings/TrackBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QUrl>

namespace wavelux {

namespace {

// The page title passed to the Facebook share address.
const char kShareTitle[] =
    "Программа для прослушивания интернет радио на компьютере | Радио онлайн";

struct LanguageEntry {
    const char* name;
    const char* code;
};
// An entry's index is both its combo id and LanguageIndex; its code is what SetLanguageCode
// stores.
const LanguageEntry kLanguages[] = {{"Русский", "ru"}, {"English", "en"}};

// The About page's links: a path on the maker's web host, or a page of its own.
struct Link {
    // A member pointer, so the table can be built before any TConfig exists.
    QPushButton* TConfig::*button;
    ConfigKey base;
    const char* path;
};
// The path is appended to the configured base; an empty path opens the base itself.
const Link kLinks[] = {
    {&TConfig::bWxsite, ConfigKey::LinkSite, ""},
    {&TConfig::bCreate, ConfigKey::LinkSite, "/radiohosting"},
    {&TConfig::bHelp, ConfigKey::LinkSite, "/mail.html"},
    {&TConfig::bIos, ConfigKey::LinkSite, "/player-ios"},
    {&TConfig::bAndroid, ConfigKey::LinkSite, "/play-android.html"},
    {&TConfig::bVk, ConfigKey::LinkVkGroup, ""},
    {&TConfig::bTwiter, ConfigKey::LinkTwitterAccount, ""},
};

// The Facebook button builds a share address from its own settings. A listed button gives its base
// plus path, or an empty string when the base is not configured. Any other button also gives an
// empty string, which OpenLink ignores.
QString LinkAddress(const TConfig& config, const QAbstractButton* button) {
    const Configuration& settings = Configuration::Current();
    if (button == config.bFaceBook)
        return FacebookShareAddress(settings.Text(ConfigKey::LinkShareFacebook),
                                    settings.Text(ConfigKey::LinkSharePage),
                                    QString::fromUtf8(kShareTitle));
    for (const Link& link : kLinks)
        if (config.*link.button == button) {
            const QString base = settings.Text(link.base);
            return base.isEmpty() ? QString() : base + QString::fromLatin1(link.path);
        }
    return {};
}

// Texts that are typed into a text box rather than meant as hot keys.
bool IsTypedHotKey(const QKeyEvent* event) {
    // A space or a "v" released in a time edit is treated as typing and is not passed on as KeyUp.
    return event->text() == QLatin1String(" ") || event->text() == QLatin1String("v");
}

} // namespace

TConfig::TConfig()
    : BorderlessWindow("Config") {
    Forms::Config = this;
    // Its controls are placed for this size: a window manager may not change it.
    setFixedSize(555, 375);
    // The controls must exist before the drag handles, the connections and WatchKeys use them.
    BuildControls();
    // The window drags from its own body and its title bar only.
    MakeDragHandle(this);
    MakeDragHandle(bgCfg);
    MakeDragHandle(TopBarCfg);
    ConnectControls();
    ConnectScheduler();
    ConnectRecording();
    // Only children existing now get the filter.
    WatchKeys(this);
    bWxsite->setText(QUrl(Configuration::Current().Text(ConfigKey::LinkSite)).host());
    // Runs after the connections, so any value that FormCreate changes already reaches its
    // handler.
    FormCreate();
}

TConfig::~TConfig() {
    if (Forms::Config == this)
        Forms::Config = nullptr;
}

void TConfig::FormCreate() {
    // The combos are filled before LoadSettings, so that values loaded into them find their
    // entries.
    addequal();
    addLang();
    if (Forms::Main)
        lPath->setText(Forms::Main->Pathmusic);
    addtimeAction();
    // The time edits take digits only: their validators are set with them.
    LoadSettings(*this);
    EqualizerIndex = cbSettinggsequal->currentIndex();
    // The key releases reach the main window through KeyUp.
}

void TConfig::ConnectControls() {
    connect(bClose, &QPushButton::clicked, this, &TConfig::bCloseClick);
    connect(bApply, &QPushButton::clicked, this, &TConfig::bApplyClick);
    connect(bOsnovCfg, &QRadioButton::clicked, this, &TConfig::setOsnov);
    connect(bPalnerCfg, &QRadioButton::clicked, this, &TConfig::setPlaner);
    connect(bAboutusCfg, &QRadioButton::clicked, this, &TConfig::setAboutus);
    connect(cbLanguage, &QComboBox::activated, this, &TConfig::DoClickLang);
    connect(cbLanguage, &FilterCombo::ClosePopup, this, &TConfig::cbLanguageClosePopup);
    connect(bufbar, &TrackBar::Changed, this, &TConfig::bufbarChange);
    connect(chProxy, &QCheckBox::toggled, this, &TConfig::chProxyChange);
    connect(ePass, &QLineEdit::textEdited, this, [this] { KeepStoredPass = false; });
    connect(cbSettinggsequal, &QComboBox::activated, this, &TConfig::DoClickEqual);
    connect(cbSettinggsequal, &FilterCombo::ClosePopup, this, &TConfig::cbSettinggsequalClosePopup);
    connect(cbEqual, &QCheckBox::toggled, this, &TConfig::cbEqualChange);
    // Each bar's "tag" property tells eq1Change which band moved.
    for (TrackBar* bar : eq)
        connect(bar, &TrackBar::Changed, this,
                [this, bar] { eq1Change(bar->property("tag").toInt()); });
    for (QPushButton* button : {bWxsite, bCreate, bHelp, bIos, bAndroid, bVk, bFaceBook, bTwiter})
        connect(button, &QPushButton::clicked, this, [this, button] { OpenLink(button); });
}

void TConfig::addLang() {
    Guarded("добавление языков", [this] {
        for (int id = 0; id < int(std::size(kLanguages)); ++id)
            AddChoice(cbLanguage, id, QString::fromUtf8(kLanguages[id].name));
        // Any code other than "ru" selects the English entry.
        LanguageIndex = LanguageCode() == QLatin1String("ru") ? 0 : 1;
        cbLanguage->setCurrentIndex(LanguageIndex);
    });
}

void TConfig::DoClickLang() {
    LanguageIndex = cbLanguage->currentIndex();
    // With an index out of range, for example -1, the code stays as it was, but ApplyLanguage
    // still runs.
    if (LanguageIndex >= 0 && LanguageIndex < int(std::size(kLanguages)))
        SetLanguageCode(QString::fromLatin1(kLanguages[LanguageIndex].code));
    ApplyLanguage(true);
}

void TConfig::cbLanguageClosePopup() {
    // Whether or not an entry was chosen, the shown entry goes back to LanguageIndex, which
    // DoClickLang sets on a choice.
    cbLanguage->setCurrentIndex(LanguageIndex);
}

// The tab is checked here because the pages are also switched from code, not only by clicks.
void TConfig::ShowPage(QRadioButton* tab, QWidget* page) {
    tab->setChecked(true);
    for (QWidget* each : {panOsnovnoe, panPalner, panAboutus})
        each->setVisible(each == page);
}

// The main window's obCfg and obTimer toggles follow the page: only one of them is checked.
void TConfig::setOsnov() {
    ShowPage(bOsnovCfg, panOsnovnoe);
    if (TMain* main = Forms::Main) {
        main->obCfg->setChecked(true);
        main->obTimer->setChecked(false);
    }
}

void TConfig::setPlaner() {
    ShowPage(bPalnerCfg, panPalner);
    if (TMain* main = Forms::Main) {
        main->obTimer->setChecked(true);
        main->obCfg->setChecked(false);
    }
}

void TConfig::setAboutus() {
    ShowPage(bAboutusCfg, panAboutus);
}

void TConfig::bApplyClick() {
    SaveSettings(*this);
    if (Forms::Main)
        Forms::Main->obCfg->setChecked(false);
    hide();
}

// Closing unchecks both toggles, then saves exactly as Apply does.
void TConfig::bCloseClick() {
    if (TMain* main = Forms::Main) {
        main->obCfg->setChecked(false);
        main->obTimer->setChecked(false);
    }
    bApplyClick();
}

void TConfig::bufbarChange() {
    // BufferChoiceFor maps the bar position to both the seconds value and the label text.
    const BufferChoice choice = BufferChoiceFor(bufbar->Value());
    BufferSeconds = choice.seconds;
    lbuffsec->setText(choice.label);
}

void TConfig::chProxyChange() {
    emit ProxyChange(chProxy->isChecked());
}

void TConfig::OpenLink(QAbstractButton* button) {
    const QString address = LinkAddress(*this, button);
    if (!address.isEmpty())
        CurrentUrlOpener().OpenWebAddress(address);
}

void TConfig::WatchKeys(QWidget* widget) {
    widget->installEventFilter(this);
    // findChildren is recursive, so the filter reaches every descendant, not only direct children.
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool TConfig::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == this) {
        // Only presses on the window itself are emitted. Returning false lets the press continue
        // to the window as usual.
        emit KeyDown(static_cast<QKeyEvent*>(event));
        return false;
    }
    if (event->type() != QEvent::KeyRelease)
        return BorderlessWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // A text box keeps its releases; other controls hand them up to this
    // window. Either way they are passed on once.
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
        TimeEditKeyUp(edit);
        if (!IsTypedHotKey(key))
            emit KeyUp(key);
    } else if (watched == this && !qobject_cast<QLineEdit*>(focusWidget())) {
        emit KeyUp(key);
    }
    return false;
}

void TConfig::setVisible(bool visible) {
    // Moved once it is mapped, the window would jump on its first drag.
    if (visible && !shownBefore_) {
        shownBefore_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    BorderlessWindow::setVisible(visible);
}

namespace {

// A control's text from an interface line.
struct TextLine {
    int step;
    const char* control;
    int line;
};
// Each entry gives the step, the objectName that findChild looks up, and the interface line.
const TextLine kTexts[] = {
    {7, "bOsnovCfg", 19},
    {7, "bPalnerCfg", 20},
    {7, "bAboutusCfg", 21},
    {7, "cbEqual", 22},
    {7, "lBuffer", 23},
    {7, "lsec", 24},
    {7, "ldir", 25},
    {7, "chUpdate", 26},
    {7, "SliceT", 27},
    {7, "chRememberchannel", 28},
    {7, "chRememberfilters", 29},
    {7, "lLanguage", 30},
    {7, "chProxy", 31},
    {7, "bApply", 32},
    {10, "bbstart", AlarmIdleLine},
    {10, "tbStart", CountdownIdleLine},
    {12, "chBud", 43},
    {12, "lpradio", 44},
    {12, "chTim", 45},
    {12, "ltAction", 46},
    {12, "lAboutusTitle", 47},
    {12, "bCreate", 49},
    {12, "lyouradio", 50},
    {12, "lOpisanie", 51},
    {12, "bIos", 52},
    {12, "bAndroid", 53},
    {12, "lwisoc", 54},
    {15, "ltopTitle", 61},
};

// Only buttons and labels take the text. Any other control, or null when findChild misses, is left
// alone.
void SetControlText(QWidget* control, const QString& text) {
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
}

// An entry with a name: the name first, then the shown text from it.
void SetEntryName(QComboBox* combo, int index, const QString& name) {
    combo->setItemData(index, name, ChoiceNameRole);
    // The shown text is read back from the role just written, so it always equals the name.
    combo->setItemText(index, ChoiceName(combo, index));
}

} // namespace

void ApplyConfigTexts(TConfig& config, int step) {
    for (const TextLine& text : kTexts)
        if (text.step == step)
            SetControlText(config.findChild<QWidget*>(QString::fromLatin1(text.control)),
                           GetLangLine(text.line));
    switch (step) {
    case 8:
        if (!config.EqualizerItems.empty()) {
            config.EqualizerItems[0].name = GetLangLine(DefaultPresetLine);
            SetEntryName(config.cbSettinggsequal, 0, config.EqualizerItems[0].name);
        }
        break;
    case 9:
        for (int id = 0; id < config.cbtaction->count(); ++id)
            SetEntryName(config.cbtaction, id, GetLangLine(TimerActionFirstLine + id));
        break;
    case 12:
        config.lVersion->setText(GetLangLine(48) + QString::fromLatin1(ProgramVersion));
        config.ltAction->adjustSize();
        break;
    default:
        break;
    }
}

} // namespace wavelux
