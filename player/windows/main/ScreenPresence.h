#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace wavelux {

// Follows whether a top-level window can be seen: shown, not minimised, and
// exposed by the window system (hidden to the tray, minimised, or on another
// desktop it is not). Calls `changed` with the new answer when it turns.
// Main thread only.
class ScreenPresence : public QObject {
public:
    ScreenPresence(QWidget& window, std::function<void(bool onScreen)> changed);

    bool OnScreen() const { return onScreen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Check();

    QWidget& window_;
    std::function<void(bool)> changed_;
    QObject* watchedHandle_ = nullptr;
    bool onScreen_ = false;
};

} // namespace wavelux
