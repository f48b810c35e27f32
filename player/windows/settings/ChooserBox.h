#pragma once

#include <QComboBox>

namespace wavelux {

// A drop-down box without entries of its own: a click opens a window that
// its owner chooses instead of a list.
class ChooserBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void showPopup() override { emit Clicked(); }

signals:
    void Clicked();
};

} // namespace wavelux
