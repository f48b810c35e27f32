#pragma once

#include "windows/BorderlessWindow.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace wavelux {

class TrackBar;

// The settings window: created at start and never destroyed; the options live
// in its controls for the whole run. Main thread only.
class TConfig : public BorderlessWindow {
    Q_OBJECT
public:
    TConfig();

    QCheckBox* cbEqual = nullptr;
    QCheckBox* chUpdate = nullptr;
    QCheckBox* SliceT = nullptr;
    QCheckBox* chRememberchannel = nullptr;
    QCheckBox* chRememberfilters = nullptr;
    QCheckBox* chProxy = nullptr;
    std::array<TrackBar*, 10> eq{}; // eq1 .. eq10
    TrackBar* bufbar = nullptr;
    QComboBox* cbSettinggsequal = nullptr;
    QLabel* lPath = nullptr;
    QLineEdit* eIpAddres = nullptr;
    QLineEdit* ePort = nullptr;
    QLineEdit* eLogin = nullptr;
    QLineEdit* ePass = nullptr;

    void FormCreate();
    void bApplyClick();
    void bufbarChange();
};

} // namespace wavelux
