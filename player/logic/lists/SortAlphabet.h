#pragma once

#include <QString>
#include <QStringView>
#include <functional>
#include <vector>

namespace wavelux {

// The fixed order of every station and filter list.
inline constexpr QStringView SortAlphabet =
    u"абвгдеёжзийклмнопрстуфхцчшщэюяabcdefghijklmnopqrstuvwxyz0123456789";

// Place of the name's lower-cased first character in SortAlphabet; -1 for an
// empty name or one that has no place (it is never listed). Locale-independent.
int SortKey(QStringView name);

// Lower case as the keys and the search use it (Unicode, no locale).
QString SearchFold(QStringView text);

// Indices 0..count-1 in alphabet order of nameAt(i): stable, unlisted left out.
std::vector<int> AlphabetOrder(int count, const std::function<QStringView(int)>& nameAt);

} // namespace wavelux
