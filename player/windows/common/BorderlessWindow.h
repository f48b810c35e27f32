#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace wavelux {

// A top-level window without a frame, dragged by its title panel. The window
// manager moves it where it can (startSystemMove); without one the drag is
// followed by hand. Where nothing composites the desktop, the window is cut
// to the shape it paints, so its transparent corners do not show black.
// Main thread only.
class BorderlessWindow : public QWidget {
    Q_OBJECT
public:
    explicit BorderlessWindow(const char* formName, QWidget* parent = nullptr,
                              Qt::WindowFlags extraFlags = {});

    // Presses with the left button on `panel` itself (or on a label lying on
    // it) drag the window once the pointer has moved the drag distance.
    void MakeDragHandle(QWidget* panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Drag { None, Pressed, ByHand };

    bool IsDragHandle(const QObject* object) const;
    void ReshapeLater();
    void FollowShape();

    std::vector<QPointer<QWidget>> handles_;
    Drag drag_ = Drag::None;
    QPoint pressedAt_;
    QPoint dragOffset_;
    bool reshapePending_ = false;
};

} // namespace wavelux
