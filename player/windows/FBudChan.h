#pragma once

#include "windows/BorderlessWindow.h"

namespace wavelux {

// The alarm-station chooser; it stays on top of other windows. Main thread only.
class TBudilnikchan : public BorderlessWindow {
    Q_OBJECT
public:
    TBudilnikchan();
};

} // namespace wavelux
