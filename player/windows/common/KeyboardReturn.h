#pragma once

#include <QObject>

namespace wavelux {

// Gives the keyboard back to a window whenever what held it hides: a control
// (a search box, or the panel it lies on) that hides while it has the focus
// hands it to its window, and a window that hides keeps no control focused
// for its next showing. The window then receives the keys itself, so its hot
// keys work. One for the application, on the main thread.
class KeyboardReturn : public QObject {
public:
    // Installs the one instance on the application; later calls do nothing.
    static void Install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace wavelux
