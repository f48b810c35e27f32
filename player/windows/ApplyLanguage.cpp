#include "windows/ApplyLanguage.h"

#include "logic/InterfaceTexts.h"
#include "logic/LogError.h"
#include "windows/FittedTexts.h"
#include "windows/Forms.h"
#include "windows/main/FMain.h"
#include "windows/popups/ApplyHints.h"
#include "windows/popups/Ftraymenu.h"
#include "windows/popups/PopupTexts.h"
#include "windows/settings/FBudChan.h"
#include "windows/settings/FConfig.h"
#include "windows/small/FAddEdit.h"
#include "windows/small/FHotKeys.h"
#include "windows/small/FInfomy.h"
#include "windows/small/FSocsety.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace wavelux {

namespace {

// An entry with a name: the name is set first and the shown text from it.
void SetChoiceText(QComboBox* combo, int index, int line) {
    const QString name = GetLangLine(line);
    combo->setItemData(index, name, ChoiceNameRole);
    combo->setItemText(index, combo->itemData(index, ChoiceNameRole).toString());
}

} // namespace

void ApplyLanguage(bool reload) {
    Guarded("установка языка", [reload] {
        TMain& main = *Forms::Main;
        TConfig& config = *Forms::Config;
        // 1: the hot-key window.
        Forms::HotKeys->SetTexts();
        // 2: the popups' favourite buttons.
        ApplyPopupTexts(2);
        // 3: the "all" entries; setting the text redraws each box at once.
        SetChoiceText(main.cbZhanr, 0, 3);
        SetChoiceText(main.cbCountry, 0, 4);
        SetChoiceText(main.cbType, 0, 5);
        // 4: the first station type.
        SetChoiceText(main.cbType, 1, 6);
        // 5: the station-list headers.
        main.RecommendedHeaderText = GetLangLine(7);
        main.AllStationsHeaderText = GetLangLine(8);
        // 6: the add/edit dialog.
        Forms::AddEdit->ApplyLanguage();
        // 7 to 10: the settings window, the presets, the countdown actions,
        // the scheduler buttons.
        for (int step : {7, 8, 9, 10})
            ApplyConfigTexts(config, step);
        // 11: the small windows' titles.
        Forms::Infomy->SetTexts();
        Forms::Socsety->SetTexts();
        // 12: the settings window's scheduler and about pages.
        ApplyConfigTexts(config, 12);
        // 13: the tray popup.
        Forms::Traymenu->SetTexts();
        // 14: the row popups.
        ApplyPopupTexts(14);
        // 15: the settings window's title and the favourites header.
        ApplyConfigTexts(config, 15);
        main.FavoritesHeaderText = GetLangLine(62);
        // 16: the prompts of both search boxes.
        main.Edit1->setPlaceholderText(GetLangLine(86));
        main.Edit2->setPlaceholderText(GetLangLine(86));
        // 17: the title popup.
        ApplyPopupTexts(17);
        // 18: the news row.
        main.ApplyNewsLanguage();
        FitChangedTexts();
        emit main.FixedTextsChanged();
        if (reload) {
            // 19.1: the hints.
            ApplyHints();
            // 19.2: the catalogue of the new language.
            main.obUpdateClick();
            // 19.3: the alarm-station chooser, once that catalogue is ready.
            Forms::Budilnikchan->Timer2.start();
        }
    });
}

} // namespace wavelux
