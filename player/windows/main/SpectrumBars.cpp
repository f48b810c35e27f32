#include "windows/main/SpectrumBars.h"

#include <QPaintEvent>
#include <QPainter>

namespace wavelux {

SpectrumBars::SpectrumBars(QWidget* parent)
    : QWidget(parent)
    , backdrop_(new Backdrop(*this)) {}

QImage SpectrumBars::Picture() const {
    QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
    PaintSpectrum(picture, levels_);
    return picture;
}

void SpectrumBars::SetLevels(const SpectrumLevelArray& levels) {
    backdrop_->Refresh();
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
    if (backdrop_->Taking())
        return;
    QPainter painter(this);
    backdrop_->PaintIn(painter, event->region());
    const QRect dirty = event->rect();
    for (int bar = 0; bar < kSpectrumBarCount; ++bar) {
        const QRect column = SpectrumBarRect(bar, levels_[size_t(bar)]);
        if (column.intersects(dirty))
            painter.fillRect(column, QColor::fromRgba(kSpectrumBarColour));
    }
}

} // namespace wavelux
