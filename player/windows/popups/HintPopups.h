#pragma once

#include <QColor>
#include <QMargins>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QTimer;

namespace wavelux {

// A control's one mouse-enter and one mouse-leave handler: each slot holds at
// most one handler, so attaching the hints again never doubles them. Made on
// first use as a child of the control. Main thread only.
class MouseEnterLeave : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(QWidget* control)>;

    static MouseEnterLeave* Of(QWidget* control);

    Handler onMouseEnter;
    Handler onMouseLeave;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MouseEnterLeave(QWidget* control);
};

// The hint popup: a rounded rectangle with an outline and a drop shadow; its
// opacity applies to all of it, text and shadow included.
class HintRectangle : public QWidget {
    Q_OBJECT
public:
    HintRectangle();

    QColor fill;
    QColor outline;
    int xRadius = 5;
    int yRadius = 5;
    double opacity() const;
    void setOpacity(double opacity);
    QMargins labelMargins() const { return labelMargins_; }
    void setLabelMargins(const QMargins& margins);
    QLabel* label() const { return label_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* label_;
    QMargins labelMargins_{3, 3, 3, 3};
};

// The module of the hint popups: one popup, one label and one timer serve
// every hinted control. Main thread only.

// The module's initialisation: its first run calls InitHints, later runs do nothing.
void HintPopupsInitialization();
void InitHints();
// Releases the timer; run when the application ends.
void FinalizeHints();

void SetHintStyle(int showDelay, int showTime, bool scaleByLength, QRgb fillColour, QRgb fontColour,
                  double opacity, int xRadius, int yRadius);
// Gives a button or label of the main window its hint text and, where the
// control has none, the hint's mouse-enter and mouse-leave handlers. Any other
// control is left unchanged.
void SetHint(QWidget* control, const QString& text);
// The hint text of a control, empty when it has none.
QString HintText(const QWidget* control);

void HintMouseEnter(QWidget* control);
void HintMouseLeave(QWidget* control);
void HintTimerTick();
// The window that holds `control`: the first window above it, else its topmost ancestor.
QWidget* FindParentForm(QWidget* control);

// The module's state, for the windows that read it.
HintRectangle* HintRect();
QLabel* HintLabel();
QTimer* HintTimer();
int HintShowDelay();
int HintShowTime();
bool HintScaleByLength();

} // namespace wavelux
