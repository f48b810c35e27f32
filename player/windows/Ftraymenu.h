#pragma once

#include "windows/BorderlessWindow.h"

namespace wavelux {

// The popup of the notification-area icon. Main thread only.
class TTraymenu : public BorderlessWindow {
    Q_OBJECT
public:
    TTraymenu();
};

} // namespace wavelux
