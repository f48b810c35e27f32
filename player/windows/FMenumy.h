#pragma once

#include "windows/BorderlessWindow.h"

namespace wavelux {

// The popup of a user station row. Main thread only.
class TMenumy : public BorderlessWindow {
    Q_OBJECT
public:
    TMenumy();
};

} // namespace wavelux
