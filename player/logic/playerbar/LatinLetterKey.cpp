/*
 * Maps a key event to a Latin letter key. It uses the Qt key code first and, failing that, looks
 * up the physical key code in a table of the three letter rows.
 */
#include "logic/playerbar/LatinLetterKey.h"

#include <Qt>
#include <algorithm>
#include <iterator>

namespace wavelux {

namespace {

struct LetterKey {
    quint32 keycode;
    int key;
};

// The letter rows of the PC keyboard as XKB key codes.
constexpr LetterKey kLetterKeys[] = {
    {24, Qt::Key_Q}, {25, Qt::Key_W}, {26, Qt::Key_E}, {27, Qt::Key_R}, {28, Qt::Key_T},
    {29, Qt::Key_Y}, {30, Qt::Key_U}, {31, Qt::Key_I}, {32, Qt::Key_O}, {33, Qt::Key_P},
    {38, Qt::Key_A}, {39, Qt::Key_S}, {40, Qt::Key_D}, {41, Qt::Key_F}, {42, Qt::Key_G},
    {43, Qt::Key_H}, {44, Qt::Key_J}, {45, Qt::Key_K}, {46, Qt::Key_L}, {52, Qt::Key_Z},
    {53, Qt::Key_X}, {54, Qt::Key_C}, {55, Qt::Key_V}, {56, Qt::Key_B}, {57, Qt::Key_N},
    {58, Qt::Key_M},
};

} // namespace

int LatinLetterKey(int key, quint32 nativeScanCode) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    // A linear search of the 26 entries; on a non-Latin layout, the key with code 38 gives
    // Qt::Key_A.
    const auto* found = std::find_if(
        std::begin(kLetterKeys), std::end(kLetterKeys),
        [nativeScanCode](const LetterKey& letter) { return letter.keycode == nativeScanCode; });
    return found == std::end(kLetterKeys) ? 0 : found->key;
}

} // namespace wavelux
