#pragma once

#include "windows/common/BorderlessWindow.h"

#include <array>

class QLabel;
class QPushButton;

namespace wavelux {

class RoundedPanel;

// The list of the hot keys, centred over the main window when shown. Main
// thread only.
class THotKeys : public BorderlessWindow {
    Q_OBJECT
public:
    THotKeys();

    RoundedPanel* bg = nullptr;
    QWidget* pantopbar = nullptr;
    QLabel* lTitle = nullptr;
    QPushButton* Button1 = nullptr;
    // Label1 to Label7: the actions; Label8 to Label14: the keys, not translated.
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr,
           *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr;
    QLabel *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr, *Label11 = nullptr,
           *Label12 = nullptr, *Label13 = nullptr, *Label14 = nullptr;

    void Button1Click();
    // Interface lines 97 to 104.
    void SetTexts();

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace wavelux
