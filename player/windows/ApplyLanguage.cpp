#include "windows/ApplyLanguage.h"

#include "logic/InterfaceTexts.h"
#include "logic/LogError.h"
#include "windows/FMain.h"
#include "windows/Forms.h"

#include <QComboBox>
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
        // 1, 2: the hot-key window and the popups' favourite buttons.
        // 3: the "all" entries; setting the text redraws each box at once.
        SetChoiceText(main.cbZhanr, 0, 3);
        SetChoiceText(main.cbCountry, 0, 4);
        SetChoiceText(main.cbType, 0, 5);
        // 4: the first station type.
        SetChoiceText(main.cbType, 1, 6);
        // 5: the station-list headers.
        main.RecommendedHeaderText = GetLangLine(7);
        main.AllStationsHeaderText = GetLangLine(8);
        // 6 to 14: the add/edit dialog, the settings window, the presets, the
        // countdown actions, the scheduler buttons, the small windows, the
        // tray popup and the row popups.
        // 15: the favourites header.
        main.FavoritesHeaderText = GetLangLine(62);
        // 16: the prompts of both search boxes.
        main.Edit1->setPlaceholderText(GetLangLine(86));
        main.Edit2->setPlaceholderText(GetLangLine(86));
        // 17, 18: the title popup and the news row.
        emit main.FixedTextsChanged();
        if (reload) {
            // 19: the hints join here with the hint popups; then the catalogue
            // of the new language; the alarm-station chooser follows it.
            main.obUpdateClick();
        }
    });
}

} // namespace wavelux
