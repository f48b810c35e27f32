#pragma once

#include <QtGlobal>

namespace wavelux {

// The Latin letter key (Qt::Key_A .. Qt::Key_Z) of a key event, whatever the
// keyboard layout: `key` when it already is one, else the letter that the
// physical key carries on a Latin layout, found from its X/XKB key code
// (evdev code + 8, as the xcb and Wayland platforms report it). 0 when the
// key is no letter key.
int LatinLetterKey(int key, quint32 nativeScanCode);

} // namespace wavelux
