/*
 * Maps a name to its place in the fixed sort alphabet by its lower-cased first character. It then
 * sorts indices by that place in one counting pass, dropping names that have no place.
 */
#include "logic/lists/SortAlphabet.h"

#include <array>

namespace wavelux {

namespace {

// Key by UTF-16 unit, built once: the alphabet is all in the BMP.
const std::array<qint8, 0x500>& KeyTable() {
    // Covers the code units below 0x500, where every character of SortAlphabet lies; unlisted
    // units keep -1. The table is built once, on first use.
    static const std::array<qint8, 0x500> table = [] {
        std::array<qint8, 0x500> t;
        t.fill(-1);
        for (qsizetype i = 0; i < SortAlphabet.size(); ++i)
            t[SortAlphabet[i].unicode()] = qint8(i);
        return t;
    }();
    return table;
}

} // namespace

int SortKey(QStringView name) {
    if (name.isEmpty())
        return -1;
    const char32_t lower = QChar::toLower(name.front().unicode());
    return lower < KeyTable().size() ? KeyTable()[lower] : -1;
}

QString SearchFold(QStringView text) {
    return text.toString().toLower();
}

std::vector<int> AlphabetOrder(int count, const std::function<QStringView(int)>& nameAt) {
    // One stable counting pass over the keys.
    std::vector<qint8> keys(size_t(std::max(count, 0)));
    // At first starts[k + 1] counts the names with key k; after the prefix sum, starts[k] is the
    // first slot of key k. Keys [1, 0, -1, 1] give order [1, 0, 3].
    std::array<int, SortAlphabet.size() + 1> starts{};
    for (int i = 0; i < count; ++i) {
        keys[size_t(i)] = qint8(SortKey(nameAt(i)));
        if (keys[size_t(i)] >= 0)
            ++starts[size_t(keys[size_t(i)]) + 1];
    }
    for (size_t k = 1; k < starts.size(); ++k)
        starts[k] += starts[k - 1];
    std::vector<int> order(size_t(starts.back()));
    for (int i = 0; i < count; ++i)
        if (keys[size_t(i)] >= 0)
            order[size_t(starts[size_t(keys[size_t(i)])]++)] = i;
    return order;
}

} // namespace wavelux
