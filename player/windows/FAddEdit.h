#pragma once

#include "windows/BorderlessWindow.h"

namespace wavelux {

// The add/edit dialog of the user stations. Main thread only.
class TAddEdit : public BorderlessWindow {
    Q_OBJECT
public:
    TAddEdit();
};

} // namespace wavelux
