#include "windows/main/SpectrumBars.h"

#include "windows/common/Pictures.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace wavelux {

SpectrumBars::SpectrumBars(QWidget* parent)
    : QWidget(parent) {}

QImage SpectrumBars::Picture() const {
    QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
    PaintSpectrum(picture, levels_);
    return picture;
}

void SpectrumBars::SetLevels(const SpectrumLevelArray& levels) {
    if (!background_.isNull() && background_.devicePixelRatio() != devicePixelRatioF())
        DropBackground();
    if (background_.isNull() && isVisible())
        CaptureBackground();
    // One rectangle round the changed columns: a region of many would reach
    // the X server as as many copies.
    QRect changed;
    for (int bar = 0; bar < kSpectrumBarCount; ++bar) {
        const int before = levels_[size_t(bar)];
        const int after = levels[size_t(bar)];
        if (before != after)
            changed |= SpectrumBarRect(bar, std::max(before, after)) & rect();
    }
    levels_ = levels;
    // Painted at once: a posted repaint would wake the event loop a second
    // time for every frame.
    if (!changed.isEmpty())
        repaint(changed);
}

void SpectrumBars::paintEvent(QPaintEvent* event) {
    if (capturing_)
        return;
    QPainter painter(this);
    if (!background_.isNull())
        DrawPictureParts(painter, background_, event->region());
    const QRect dirty = event->rect();
    for (int bar = 0; bar < kSpectrumBarCount; ++bar) {
        const QRect column = SpectrumBarRect(bar, levels_[size_t(bar)]);
        if (column.intersects(dirty))
            painter.fillRect(column, QColor::fromRgba(kSpectrumBarColour));
    }
}

void SpectrumBars::CaptureBackground() {
    QWidget* top = window();
    if (watchedWindow_ != top) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = top;
        top->installEventFilter(this);
    }
    const qreal ratio = devicePixelRatioF();
    QImage picture = NewPicture(size(), ratio, Qt::transparent);
    // The window draws the area without the bars: an opaque widget would be
    // left out of its parents' drawing.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    capturing_ = true;
    top->render(&picture, QPoint(), QRegion(QRect(mapTo(top, QPoint()), size())),
                QWidget::DrawChildren);
    capturing_ = false;
    background_ = std::move(picture);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void SpectrumBars::DropBackground() {
    if (background_.isNull())
        return;
    background_ = QImage();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

bool SpectrumBars::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::Resize)
        DropBackground();
    return QWidget::eventFilter(watched, event);
}

} // namespace wavelux
