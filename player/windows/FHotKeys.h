#pragma once

#include "windows/BorderlessWindow.h"

namespace wavelux {

// The window listing the hot keys. Main thread only.
class THotKeys : public BorderlessWindow {
    Q_OBJECT
public:
    THotKeys();
};

} // namespace wavelux
