#pragma once

#include <QComboBox>
#include <QIcon>

namespace wavelux {

// Entries of the drop-down lists that carry an id and a name (quality, genre,
// country, type, preset, language, action): the id in Qt::UserRole, the name
// in ChoiceNameRole, the shown text equal to the name.
inline constexpr int ChoiceNameRole = Qt::UserRole + 1;

inline void AddChoice(QComboBox* combo, int id, const QString& name, const QString& icon = {}) {
    combo->addItem(icon.isEmpty() ? QIcon() : QIcon(icon), name, id);
    combo->setItemData(combo->count() - 1, name, ChoiceNameRole);
}

inline int ChoiceId(const QComboBox* combo, int index) {
    return combo->itemData(index).toInt();
}

inline QString ChoiceName(const QComboBox* combo, int index) {
    return combo->itemData(index, ChoiceNameRole).toString();
}

} // namespace wavelux
