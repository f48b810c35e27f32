#pragma once

#include "windows/BorderlessWindow.h"

namespace wavelux {

// The popup of a catalogue station row. Main thread only.
class Tmenuchan : public BorderlessWindow {
    Q_OBJECT
public:
    Tmenuchan();
};

} // namespace wavelux
