#pragma once

class QLabel;
class QPushButton;
class QWidget;

namespace wavelux {

class BorderlessWindow;

// The title bar of the description window and the hot-key list: 25 high at
// the top of `parent`, the small program logo at the left, the title at the
// right before the close button; a left press drags `window`.
struct SmallTitleBar {
    QWidget* pantopbar = nullptr;
    QLabel* lTitle = nullptr;
    QPushButton* Button1 = nullptr;
};
SmallTitleBar MakeSmallTitleBar(BorderlessWindow& window, QWidget* parent);

} // namespace wavelux
