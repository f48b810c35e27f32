#pragma once

#include <QImage>
#include <QPushButton>
#include <vector>

namespace wavelux {

// A push button that keeps a picture of each state its look was drawn in, so
// that a repaint beneath a moving part copies pixels instead of running the
// style sheet again. Main thread only.
class CachedButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // What the style sheet's pseudo-states may draw differently.
    struct State {
        bool hovered = false;
        bool down = false;
        bool checked = false;
        bool enabled = false;
        bool focused = false;
        bool active = false;
        bool operator==(const State&) const = default;
    };
    State CurrentState() const;

    std::vector<std::pair<State, QImage>> pictures_;
};

} // namespace wavelux
