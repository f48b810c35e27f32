/*
 * One popup, one label and one timer serve every hinted button or label of the main window.
 * SetHint stores the text on the control and attaches a MouseEnterLeave filter whose handlers are
 * HintMouseEnter and HintMouseLeave. On enter, the popup moves into the control's window, is sized
 * to the text and placed, and the timer starts with the show delay. The first tick shows the popup
 * and restarts the timer for the show time; the next tick hides it, and leaving the control hides
 * it at once. The state is a function-local static, made by InitHints and freed by FinalizeHints
 * when the application ends.
 */
#include "windows/popups/HintPopups.h"

#include "windows/Forms.h"
#include "windows/main/FMain.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace wavelux {

namespace {

// All distances are in pixels. The two gaps separate the popup from a button or a label above it;
// the insets keep the popup off the window's right and bottom edges.
constexpr int kButtonGap = 10;
constexpr int kLabelGap = 2;
constexpr int kWidthPadding = 30;
constexpr int kEdgeInset = 30;
constexpr int kBottomInset = 10;
constexpr int kAboveShift = 40;
// Added to the show time when scaleByLength is set: a 20-character hint stays 20 × 45 = 900 ms
// longer.
constexpr int kMsPerCharacter = 45;
constexpr int kShadowDistance = 3;
// The property under which SetHint stores the text on the control; HintText reads it back.
constexpr const char* kHintProperty = "hint";

// The popup is held by a QPointer, so it reads null once a window that still had it as a child has
// deleted it; the timer has no parent and is owned here.
struct HintModule {
    QPointer<HintRectangle> rect;
    std::unique_ptr<QTimer> timer;
    int showDelay = 800;
    int showTime = 2000;
    bool scaleByLength = false;
    int runs = 0;
};

// Built on the first call, so the state exists before any handler runs.
HintModule& Module() {
    static HintModule module;
    return module;
}

// The popup lives until the end; a window that took it along when it was
// destroyed leaves a fresh one with the creation values behind.
HintRectangle& Rect() {
    HintModule& module = Module();
    if (!module.rect)
        InitHints();
    return *module.rect;
}

// Detaching the popup keeps it from being deleted along with the window it was shown in.
void Rest() {
    HintRectangle& rect = Rect();
    rect.hide();
    rect.setParent(nullptr);
}

} // namespace

// As a child of the control, the filter is deleted together with it.
MouseEnterLeave::MouseEnterLeave(QWidget* control)
    : QObject(control) {
    setObjectName(QStringLiteral("MouseEnterLeave"));
    control->installEventFilter(this);
}

// Any direct child of this type matches, whatever its name, so repeated calls return the same
// filter.
MouseEnterLeave* MouseEnterLeave::Of(QWidget* control) {
    if (auto* events = control->findChild<MouseEnterLeave*>(QString(), Qt::FindDirectChildrenOnly))
        return events;
    return new MouseEnterLeave(control);
}

// Returning false lets the control still receive its own enter and leave events.
bool MouseEnterLeave::eventFilter(QObject* watched, QEvent* event) {
    auto* control = qobject_cast<QWidget*>(watched);
    if (control && event->type() == QEvent::Enter && onMouseEnter)
        onMouseEnter(control);
    else if (control && event->type() == QEvent::Leave && onMouseLeave)
        onMouseLeave(control);
    return false;
}

// A top-level widget with no parent. It is transparent for the mouse, so a shown hint passes
// clicks and hovering to whatever lies under it.
HintRectangle::HintRectangle()
    : QWidget(nullptr)
    , fill(QColor::fromRgba(0xFFF5F5DC))
    , outline(QColor::fromRgba(0x967DC1CC))
    , label_(new QLabel(this)) {
    setObjectName(QStringLiteral("HintRect"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0.7);
    setGraphicsEffect(effect);
    label_->setObjectName(QStringLiteral("HintLabel"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(false);
    label_->setTextFormat(Qt::PlainText);
    QFont font = label_->font();
    font.setPixelSize(14);
    label_->setFont(font);
    label_->setStyleSheet(QStringLiteral("color: #00ff00; background: transparent;"));
    resize(200, 25);
    hide();
}

// Both accessors rely on the opacity effect set in the constructor still being the widget's
// graphics effect.
double HintRectangle::opacity() const {
    return static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->opacity();
}

void HintRectangle::setOpacity(double opacity) {
    static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->setOpacity(float(opacity));
}

// The margins are stored so that resizeEvent can apply them again to the new size.
void HintRectangle::setLabelMargins(const QMargins& margins) {
    labelMargins_ = margins;
    label_->setGeometry(rect().marginsRemoved(margins));
}

void HintRectangle::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    label_->setGeometry(rect().marginsRemoved(labelMargins_));
}

// The body is inset by half a pixel so the 1-pixel outline falls on pixel centres. It is also
// shrunk on the right and bottom by 3 × 0.7 = 2.1 pixels, leaving room for the shadow, which is
// the same shape moved 2.1 pixels right and down.
void HintRectangle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5 - kShadowDistance * 0.7,
                                                -0.5 - kShadowDistance * 0.7);
    // The shadow: black at 0.6, 3 pixels away at 45 degrees.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 153));
    painter.drawRoundedRect(body.translated(kShadowDistance * 0.7, kShadowDistance * 0.7), xRadius,
                            yRadius);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(body, xRadius, yRadius);
}

void HintPopupsInitialization() {
    // The post-increment means only the first call sees 0.
    if (Module().runs++ == 0)
        InitHints();
}

// The popup, the timer and the post routine are each made only when missing, so the routine is
// registered once. Every call resets the timing values; the popup's colours and radii stay as they
// were.
void InitHints() {
    HintModule& module = Module();
    if (!module.rect)
        module.rect = new HintRectangle; // a top-level widget; FinalizeHints frees it
    if (!module.timer) {
        module.timer = std::make_unique<QTimer>();
        QObject::connect(module.timer.get(), &QTimer::timeout, [] { HintTimerTick(); });
        qAddPostRoutine(FinalizeHints);
    }
    module.timer->stop();
    module.showDelay = 800;
    module.showTime = 2000;
    module.scaleByLength = false;
}

// QPointer::data is null when the popup is already gone, and deleting null does nothing.
void FinalizeHints() {
    HintModule& module = Module();
    module.timer.reset();
    // Without the application no widget may outlive this point.
    delete module.rect.data();
}

void SetHintStyle(int showDelay, int showTime, bool scaleByLength, QRgb fillColour, QRgb fontColour,
                  double opacity, int xRadius, int yRadius) {
    HintModule& module = Module();
    module.showDelay = showDelay;
    module.showTime = showTime;
    module.scaleByLength = scaleByLength;
    // Rect() makes the popup first when none exists; the outline colour is not touched here.
    HintRectangle& rect = Rect();
    rect.fill = QColor::fromRgba(fillColour);
    rect.setOpacity(float(opacity));
    rect.xRadius = xRadius;
    rect.yRadius = yRadius;
    rect.label()->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                    .arg(QColor::fromRgba(fontColour).name(QColor::HexArgb)));
    rect.update();
}

void SetHint(QWidget* control, const QString& text) {
    // Only buttons and labels whose top-level window is the main window take a hint.
    const bool kind = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLabel*>(control);
    if (!kind || !Forms::Main || control->window() != static_cast<QWidget*>(Forms::Main))
        return;
    control->setProperty(kHintProperty, text);
    MouseEnterLeave* events = MouseEnterLeave::Of(control);
    // Handlers already present are kept, so calling SetHint again only changes the text.
    if (!events->onMouseEnter)
        events->onMouseEnter = HintMouseEnter;
    if (!events->onMouseLeave)
        events->onMouseLeave = HintMouseLeave;
}

QString HintText(const QWidget* control) {
    return control->property(kHintProperty).toString();
}

QWidget* FindParentForm(QWidget* control) {
    QWidget* form = control->parentWidget();
    // The climb stops at the first window or at a widget with no parent. A control with no parent
    // is its own form.
    while (form && !form->isWindow() && form->parentWidget())
        form = form->parentWidget();
    return form ? form : control;
}

void HintMouseEnter(QWidget* control) {
    HintModule& module = Module();
    HintRectangle& rect = Rect();
    QWidget* form = FindParentForm(control);
    // The popup is hidden before it moves into the new window, so it never shows there with the
    // previous text or position.
    rect.hide();
    rect.setParent(form);
    rect.label()->setText(HintText(control));
    const QPoint place = control->mapTo(form, QPoint(0, 0));
    const int gap = qobject_cast<QLabel*>(control) ? kLabelGap : kButtonGap;
    int left = place.x();
    int top = place.y() + control->height() + gap;
    const int width =
        rect.label()->fontMetrics().horizontalAdvance(rect.label()->text()) + kWidthPadding;
    rect.resize(width, rect.height());
    // Example: with a text advance of 120, the width is 150. A control at x 300 in a window 400
    // wide gives 450 > 400, so left becomes 400 - 150 - 30 = 220.
    if (left + width > form->width())
        left = form->width() - width - kEdgeInset;
    // Example: a control at y 350 and 20 high, with gap 10, gives top 380. A 25-high popup in a
    // window 400 high ends at 405 > 390, so it moves above: 380 - 25 - 40 = 315.
    if (top + rect.height() > form->height() - kBottomInset) {
        top = top - rect.height() - kAboveShift;
        rect.setLabelMargins(QMargins(3, 5, 3, 5));
    } else {
        rect.setLabelMargins(QMargins(3, 3, 3, 5));
    }
    rect.move(left, top);
    // Each enter restarts the delay, even if a popup for another control was already counting
    // down.
    module.timer->setInterval(module.showDelay);
    module.timer->start();
}

void HintMouseLeave(QWidget*) {
    Rest();
    Module().timer->stop();
}

void HintTimerTick() {
    HintModule& module = Module();
    // The timer serves two phases, told apart by whether the popup is hidden: show, then hide.
    module.timer->stop();
    HintRectangle& rect = Rect();
    if (rect.isHidden()) {
        rect.show();
        rect.raise();
        // Example: showTime 2000 with scaling and a 10-character text gives 2000 + 450 = 2450 ms.
        const int extra =
            module.scaleByLength ? kMsPerCharacter * int(rect.label()->text().size()) : 0;
        module.timer->setInterval(module.showTime + extra);
        module.timer->start();
    } else {
        Rest();
    }
}

HintRectangle* HintRect() {
    return &Rect();
}
QLabel* HintLabel() {
    return Rect().label();
}
QTimer* HintTimer() {
    // When no popup exists yet, Rect() runs InitHints, so the timer exists before it is returned.
    Rect();
    return Module().timer.get();
}
int HintShowDelay() {
    return Module().showDelay;
}
int HintShowTime() {
    return Module().showTime;
}
bool HintScaleByLength() {
    return Module().scaleByLength;
}

} // namespace wavelux
