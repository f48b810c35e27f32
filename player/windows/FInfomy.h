#pragma once

#include "windows/BorderlessWindow.h"

namespace wavelux {

// The station description window. Main thread only.
class TInfomy : public BorderlessWindow {
    Q_OBJECT
public:
    TInfomy();
};

} // namespace wavelux
