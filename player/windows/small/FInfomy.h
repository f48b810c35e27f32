#pragma once

#include "windows/common/BorderlessWindow.h"

class QImage;
class QLabel;
class QPushButton;

namespace wavelux {

class RoundedPanel;

// The station description window: the station's picture and its description,
// as tall as the wrapped text needs, beside the main window. Main thread only.
class TInfomy : public BorderlessWindow {
    Q_OBJECT
public:
    TInfomy();

    RoundedPanel* bg = nullptr;
    QWidget* pantopbar = nullptr;
    QLabel* lTitle = nullptr;
    QPushButton* Button1 = nullptr;
    QWidget* panContent = nullptr;
    QWidget* bglogo = nullptr;
    QLabel* infologo = nullptr;
    QLabel* lname = nullptr;

    // The station's description and a copy of its picture; the label grows
    // to fit the text.
    void Fill(const QString& desc, const QImage& picture);
    // Sizes, places and shows the window.
    void popup();
    void Button1Click();
    // Interface line 41.
    void SetTexts();
};

} // namespace wavelux
