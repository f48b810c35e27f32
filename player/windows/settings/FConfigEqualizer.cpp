// The equaliser controls of the settings window: presets, band sliders and
// the on/off box, acting on the engine's effect through EqualizerTarget.
#include "logic/InterfaceTexts.h"
#include "logic/LogError.h"
#include "windows/Forms.h"
#include "windows/common/FilterCombo.h"
#include "windows/main/FMain.h"
#include "windows/settings/ChoiceItems.h"
#include "windows/settings/FConfig.h"
#include "windows/settings/TrackBar.h"

#include <QCheckBox>
#include <QMessageBox>

namespace wavelux {

void TConfig::addequal() {
    Guarded("добавление списка эквалайзера", [this] {
        const QString pathEq = Forms::Main ? Forms::Main->PathEq : QString();
        EqualizerItems = MakeEqualizerItems(pathEq, GetLangLine(DefaultPresetLine));
        for (const MyEqual& item : EqualizerItems)
            AddChoice(cbSettinggsequal, item.id, item.name);
        cbSettinggsequal->setCurrentIndex(0);
    });
}

void TConfig::DoClickEqual() {
    EqualizerIndex = cbSettinggsequal->currentIndex();
    if (EqualizerIndex >= 0 && EqualizerIndex < int(EqualizerItems.size()))
        Loadequal(EqualizerItems[size_t(EqualizerIndex)].fname);
}

void TConfig::cbSettinggsequalClosePopup() {
    cbSettinggsequal->setCurrentIndex(EqualizerIndex);
}

void TConfig::Loadequal(const QString& filename) {
    // Whatever fails on the way, the failure is the error box's message.
    PresetValues preset;
    try {
        preset = ReadPresetFile(filename);
        // Each slider that moves sets its band at once; the ones after a
        // failing line keep their values.
        for (size_t band = 0; band < preset.values.size(); ++band)
            eq[band]->SetValue(preset.values[band]);
    } catch (const std::exception& e) {
        preset.error = QString::fromUtf8(e.what());
    }
    if (!preset.error.isEmpty())
        QMessageBox::critical(this, QString(), preset.error);
}

void TConfig::eq1Change(int band) {
    if (Equalizer && band >= 0 && band < EqualizerBandCount)
        Equalizer->SetBand(band, BandGainDb(eq[size_t(band)]->Value()));
}

void TConfig::cbEqualChange() {
    if (!Equalizer)
        return;
    if (cbEqual->isChecked())
        Equalizer->Enable(SliderGains());
    else
        Equalizer->Disable();
}

EqualizerGains TConfig::SliderGains() const {
    EqualizerGains gains{};
    for (size_t band = 0; band < gains.size(); ++band)
        gains[band] = BandGainDb(eq[band]->Value());
    return gains;
}

void TConfig::ApplyEqualizer() {
    if (Equalizer && cbEqual->isChecked())
        Equalizer->Enable(SliderGains());
}

} // namespace wavelux
