#pragma once

#include "windows/BorderlessWindow.h"

namespace wavelux {

// The popup of the track title. Main thread only.
class TMenutitle : public BorderlessWindow {
    Q_OBJECT
public:
    TMenutitle();
};

} // namespace wavelux
