#include "windows/main/TitleStrip.h"

#include <QPaintEvent>
#include <QPainter>

namespace wavelux {

namespace {

constexpr int kTextHeight = 16;
constexpr int kFirstStart = 28;
constexpr int kPadding = 50;
constexpr QRgb kTextColour = 0xFF706D6D;
constexpr QRgb kStripColour = 0xFFFFFFFF;

} // namespace

TitleStrip::TitleStrip(QWidget* parent)
    : QWidget(parent) {
    // The strip paints all of its own pixels: nothing beneath is drawn again.
    setAttribute(Qt::WA_OpaquePaintEvent);
    labels_[First] = {QString(), {kFirstStart, true}, 37, false};
    labels_[Second] = {QString(), {kMarqueeParked, false}, 111, false};
}

QRect TitleStrip::LabelRect(Label label) const {
    const Entry& text = labels_[label];
    return QRect(text.place.offset, 0, text.width, kTextHeight);
}

void TitleStrip::SetText(Label label, const QString& text) {
    Entry& shown = labels_[label];
    const QRect before = LabelRect(label);
    shown.text = text;
    shown.shown = true;
    shown.width = std::max(shown.width, fontMetrics().horizontalAdvance(text));
    update(before | LabelRect(label));
}

void TitleStrip::LayOut() {
    const int width = fontMetrics().horizontalAdvance(labels_[First].text) + kPadding;
    for (Entry& text : labels_) {
        text.shown = true;
        text.width = width;
    }
    labels_[First].place = {kFirstStart, true};
    labels_[Second].place = {kMarqueeParked, false};
    update();
}

void TitleStrip::Step() {
    if (labels_[First].text.isEmpty())
        return;
    MarqueeLabel first = labels_[First].place;
    MarqueeLabel second = labels_[Second].place;
    StepMarquee(first, second, labels_[First].width);
    Move(First, first);
    Move(Second, second);
}

void TitleStrip::Move(Label label, MarqueeLabel place) {
    Entry& text = labels_[label];
    const bool moved = text.place.offset != place.offset;
    const QRect before = LabelRect(label);
    text.place = place;
    if (moved && text.shown && !text.text.isEmpty()) {
        update(before & rect());
        update(LabelRect(label) & rect());
    }
}

void TitleStrip::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor::fromRgba(kStripColour));
    painter.setFont(font());
    painter.setPen(QColor::fromRgba(kTextColour));
    // The second text lies beneath the first, as it always did.
    for (Label label : {Second, First}) {
        const Entry& text = labels_[label];
        const QRect area = LabelRect(label);
        if (!text.shown || text.text.isEmpty() || !area.intersects(event->rect()))
            continue;
        painter.save();
        painter.setClipRect(area);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight,
                         text.text);
        painter.restore();
    }
}

} // namespace wavelux
