#pragma once

#include "windows/BorderlessWindow.h"

namespace wavelux {

// The share strip that stands above the main window. Main thread only.
class TSocsety : public BorderlessWindow {
    Q_OBJECT
public:
    TSocsety();
};

} // namespace wavelux
