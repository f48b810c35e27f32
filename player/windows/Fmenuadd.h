#pragma once

#include "windows/BorderlessWindow.h"

namespace wavelux {

// The popup of the station logo; the last window created at start. Main thread only.
class TMenuadd : public BorderlessWindow {
    Q_OBJECT
public:
    TMenuadd();

    void FormCreate();
};

} // namespace wavelux
