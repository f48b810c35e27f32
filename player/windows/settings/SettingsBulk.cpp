/*
 * Moves settings between the settings store and the controls of the settings and main windows.
 * Put, PutInt and PutText wrap the store's writers with Latin-1 keys. kChecks pairs each check box
 * key with a member pointer, so saving and loading walk one list, and kCheckDefaults gives the
 * load defaults in the same order. SaveSettings and LoadSettings cover the settings window.
 * SaveMainState and LoadMainState cover the main window's size, place, volume, filters, channel
 * and quality, and they read the settings window's remember boxes to decide what to store or
 * restore. Those boxes must therefore hold their loaded state before LoadMainState runs.
 */
#include "windows/settings/SettingsBulk.h"

#include "logic/InterfaceTexts.h"
#include "logic/LogError.h"
#include "logic/Rounding.h"
#include "logic/SettingsValues.h"
#include "platform/AppPaths.h"
#include "windows/Forms.h"
#include "windows/main/CompactMode.h"
#include "windows/main/FMain.h"
#include "windows/settings/FConfig.h"
#include "windows/settings/TrackBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <cmath>

namespace wavelux {

namespace {

void Put(const char* name, bool value) {
    RegWriteBool(QString::fromLatin1(name), value);
}
void PutInt(const char* name, int value) {
    RegWriteInteger(QString::fromLatin1(name), value);
}
void PutText(const char* name, const QString& value) {
    RegWriteString(QString::fromLatin1(name), value);
}

// A member pointer lets one table both read and set the same box of whichever TConfig it is
// applied to.
struct CheckValue {
    const char* name;
    QCheckBox* TConfig::*box;
};
const CheckValue kChecks[] = {
    {"onequal", &TConfig::cbEqual},
    {"onupdate", &TConfig::chUpdate},
    {"onslicet", &TConfig::SliceT},
    {"onrememberchan", &TConfig::chRememberchannel},
    {"onrememberfilters", &TConfig::chRememberfilters},
    {"onproxy", &TConfig::chProxy},
};
// There is one default for each kChecks entry, in the same order; only onupdate and
// onrememberfilters default to checked. LoadSettings indexes this array with kChecks' positions,
// so a new check needs its default at the matching place.
const bool kCheckDefaults[] = {false, true, false, false, true, false};

// A stored index that its list does not hold selects the first entry.
void SelectStored(QComboBox* combo, const char* name) {
    // A missing key reads as 0; a stored 7 in a list of 5 entries, or a stored -1, also selects
    // entry 0.
    const int index = RegReadInteger(QString::fromLatin1(name), 0);
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
}

// True when the frame overlaps the available area of any screen, even by one pixel, so a window
// only partly visible keeps its stored place.
bool OnSomeScreen(const QRect& frame) {
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(frame))
            return true;
    return false;
}

} // namespace

void SaveSettings(TConfig& config) {
    Guarded("сохранение настроек", [&] {
        for (const auto& check : kChecks)
            Put(check.name, (config.*check.box)->isChecked());
        // The bands go under keys one1 to one10, with their values truncated toward zero: 7.9 is
        // stored as 7 and -3.5 as -3.
        for (int band = 0; band < 10; ++band)
            PutInt(QStringLiteral("one%1").arg(band + 1).toLatin1().constData(),
                   int(std::trunc(config.eq[size_t(band)]->Value())));
        // The buffer bar is rounded through RoundHalfEven, while the bands are truncated.
        PutInt("onbuffbar", int(RoundHalfEven(config.bufbar->Value())));
        PutInt("onnumequal", config.cbSettinggsequal->currentIndex());
        PutText("onpath", config.lPath->text());
        PutText("onaddres", config.eIpAddres->text());
        PutText("onport", config.ePort->text());
        PutText("onlogin", config.eLogin->text());
        // A stored password that could not be read stays as it is, unless the
        // user has typed another one.
        if (!config.KeepStoredPass)
            RegWriteProtectedString(QStringLiteral("onpass"), config.ePass->text());
        PutText("lang", LanguageCode());
    });
}

void LoadSettings(TConfig& config) {
    Guarded("загрузка настроек", [&] {
        // The same index i picks both the key and its default from the two parallel arrays.
        for (size_t i = 0; i < std::size(kChecks); ++i)
            (config.*kChecks[i].box)
                ->setChecked(RegReadBool(QString::fromLatin1(kChecks[i].name), kCheckDefaults[i]));
        for (int band = 0; band < 10; ++band)
            config.eq[size_t(band)]->SetValue(
                RegReadInteger(QStringLiteral("one%1").arg(band + 1), 15));
        config.bufbar->SetValue(RegReadInteger(QStringLiteral("onbuffbar"), 1));
        // Called directly so that its work happens even when the stored value equals the current
        // position and the slider reports no change.
        config.bufbarChange();
        SelectStored(config.cbSettinggsequal, "onnumequal");
        // Recording names are appended to the folder text; an empty one would
        // put them in the working folder.
        const QString path = RegReadString(QStringLiteral("onpath"), Forms::Main->Pathmusic);
        config.lPath->setText(path.isEmpty() ? Forms::Main->Pathmusic : FolderText(path));
        config.eIpAddres->setText(RegReadString(QStringLiteral("onaddres"), QString()));
        config.ePort->setText(RegReadString(QStringLiteral("onport"), QString()));
        config.eLogin->setText(RegReadString(QStringLiteral("onlogin"), QString()));
        // An absent or unreadable password leaves the edit empty and sets KeepStoredPass, so the
        // next save does not overwrite the stored one.
        const auto password = RegReadProtectedString(QStringLiteral("onpass"));
        config.KeepStoredPass = !password;
        config.ePass->setText(password.value_or(QString()));
    });
}

void SaveMainState() {
    Guarded("сохранение основного содержимого", [] {
        TMain& main = *Forms::Main;
        TConfig& config = *Forms::Config;
        Put("sstate", main.CompactMode);
        // In compact mode the window's own height is not the one to keep, so FullHeight is stored
        // instead.
        PutInt("hheight", main.CompactMode ? main.FullHeight : main.height());
        PutInt("ttop", main.y());
        Put("zakr", main.obZakr->isChecked());
        PutInt("lleft", main.x());
        PutInt("vvol", int(std::trunc(double(main.volbar->value()))));
        // With the box unchecked nothing is written, and the values stored earlier stay in the
        // store.
        if (config.chRememberfilters->isChecked()) {
            PutInt("izhanr", main.cbZhanr->currentIndex());
            PutInt("icountry", main.cbCountry->currentIndex());
            PutInt("itype", main.cbType->currentIndex());
            PutInt("idgenre", main.GenreFilterId);
            PutInt("idcountry", main.CountryFilterId);
        }
        if (config.chRememberchannel->isChecked()) {
            PutInt("acch", main.ActiveChannel.id);
            PutText("wxcha", main.ActiveChannel.classnames);
        }
        PutInt("iquality", main.cbQuality->currentIndex());
    });
}

void LoadMainState() {
    Guarded("Загрузка основного содержимого", [] {
        TMain& main = *Forms::Main;
        // Compact mode is left first, so the resize below acts on the full window before compact
        // mode may be turned on again.
        if (main.CompactMode)
            CompactModeOff();
        main.resize(main.width(), RegReadInteger(QStringLiteral("hheight"), 450));
        // A window saved compact comes back compact; "hheight" is its full
        // height, which expanding restores.
        if (RegReadBool(QStringLiteral("sstate"), false))
            CompactModeOn();
        // A missing volume gives 100, and the slider and the bar are both set to it.
        const int volume = RegReadInteger(QStringLiteral("vvol"), 100);
        main.volslide->setValue(volume);
        main.volbar->setValue(volume);
        if (Forms::Config->chRememberfilters->isChecked()) {
            SelectStored(main.cbZhanr, "izhanr");
            SelectStored(main.cbCountry, "icountry");
            SelectStored(main.cbType, "itype");
        }
        // Only 0 to 2 are kept; a stored 5 or -1 becomes 1, which is also the default.
        int quality = RegReadInteger(QStringLiteral("iquality"), 1);
        if (quality < 0 || quality > 2)
            quality = 1;
        main.cbQuality->setCurrentIndex(quality);
        main.CurrentQuality = quality;
        // A left of -31, which is also the default when nothing is stored, centres the window.
        // Otherwise a frame such as (-5000, 0) that meets no screen is centred as well, and any
        // other frame is moved to its stored corner.
        const int left = RegReadInteger(QStringLiteral("lleft"), -31);
        const QRect stored(left, RegReadInteger(QStringLiteral("ttop"), 0), main.width(),
                           main.height());
        if (left == -31 || !OnSomeScreen(stored))
            main.CentreOnScreen();
        else
            main.move(stored.topLeft());
    });
}

} // namespace wavelux
