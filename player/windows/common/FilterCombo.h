#pragma once

#include <QComboBox>

namespace wavelux {

// A drop-down list that reports when its list closes, chosen or not.
class FilterCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void hidePopup() override {
        QComboBox::hidePopup();
        emit ClosePopup();
    }

signals:
    void ClosePopup();
};

} // namespace wavelux
