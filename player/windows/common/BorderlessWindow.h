#pragma once

#include <QPoint>
#include <QWidget>

namespace wavelux {

// A top-level window without a frame, dragged by its title panel. The window
// manager moves it where it can (startSystemMove); without one the drag is
// followed by hand. Main thread only.
class BorderlessWindow : public QWidget {
    Q_OBJECT
public:
    explicit BorderlessWindow(const char* formName, QWidget* parent = nullptr,
                              Qt::WindowFlags extraFlags = {});

    // Presses with the left button on `panel` drag the window.
    void MakeDragHandle(QWidget* panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool manualDrag_ = false;
    QPoint dragOffset_;
};

} // namespace wavelux
