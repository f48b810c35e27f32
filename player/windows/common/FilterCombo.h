#pragma once

#include <QComboBox>

namespace wavelux {

// A drop-down list that reports when its list closes, chosen or not. The list
// opens below the box, as wide as its longest entry (never narrower than the
// box), so that narrow boxes show their entries whole.
class FilterCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void showPopup() override;
    // Reports only a list that was open: hiding the box (a window hiding or
    // being destroyed) also calls this, and then nothing closed.
    void hidePopup() override;

signals:
    void ClosePopup();

private:
    // What the widest entry needs of the list's width.
    int EntriesWidth() const;

    bool listOpen_ = false;
};

} // namespace wavelux
