#include "windows/main/TitleStrip.h"

#include "windows/common/Pictures.h"

#include <QEvent>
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
    labels_[First] = {QString(), {kFirstStart, true}, 37, false, {}, {}};
    labels_[Second] = {QString(), {kMarqueeParked, false}, 111, false, {}, {}};
}

QRect TitleStrip::LabelRect(Label label) const {
    const Entry& text = labels_[label];
    return QRect(text.place.offset, 0, text.width, kTextHeight);
}

void TitleStrip::SetText(Label label, const QString& text) {
    Entry& shown = labels_[label];
    const QRect before = LabelRect(label);
    if (shown.text != text) {
        shown.picture = QImage();
        shown.layout.reset();
    }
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
    const QRect dirty = event->rect();
    painter.fillRect(dirty, QColor::fromRgba(kStripColour));
    const auto drawn = [this, &dirty](Label label) {
        const Entry& text = labels_[label];
        return text.shown && !text.text.isEmpty() && LabelRect(label).intersects(dirty);
    };
    // Where the labels overlap, the first's glyphs lie over the second's; a
    // copied picture would hide those, so such a paint draws the texts.
    const bool overlap =
        drawn(First) && drawn(Second) && (LabelRect(First) & LabelRect(Second)).intersects(dirty);
    // The second text lies beneath the first, as it always did.
    for (Label label : {Second, First}) {
        if (!drawn(label))
            continue;
        Entry& text = labels_[label];
        const QRect area = LabelRect(label);
        Prepare(text);
        if (!overlap)
            DrawPictureParts(painter, text.picture, event->region(), area.topLeft());
        else if (text.layout)
            DrawLayout(painter, *text.layout, area);
        else
            DrawText(painter, text, area);
    }
}

void TitleStrip::DrawText(QPainter& painter, const Entry& text, const QRect& area) {
    painter.save();
    painter.setPen(QColor::fromRgba(kTextColour));
    painter.setClipRect(area);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight, text.text);
    painter.restore();
}

void TitleStrip::DrawLayout(QPainter& painter, const QTextLayout& layout, const QRect& area) {
    painter.save();
    painter.setPen(QColor::fromRgba(kTextColour));
    painter.setClipRect(area);
    // Centred as a one-line text in a box is.
    const qreal lineHeight = layout.lineAt(0).height();
    layout.draw(&painter, QPointF(area.x(), area.y() + (area.height() - lineHeight) / 2));
    painter.restore();
}

void TitleStrip::Prepare(Entry& text) {
    const qreal ratio = devicePixelRatioF();
    const QSize size(text.width, kTextHeight);
    if (PictureFits(text.picture, size, ratio))
        return;
    const auto blank = [&] {
        QImage picture = NewPicture(size, ratio, QColor::fromRgba(kStripColour));
        // Fonts sized in points come out as on the screen.
        picture.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
        picture.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
        return picture;
    };
    const QRect area(QPoint(), size);
    text.picture = blank();
    QPainter painter(&text.picture);
    painter.setFont(font());
    DrawText(painter, text, area);
    painter.end();

    auto layout = std::make_shared<QTextLayout>(text.text, font(), this);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::ManualWrap);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(size.width());
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    text.layout.reset();
    if (!line.isValid())
        return;
    // A text of several lines, or one this font lays out otherwise, fails here.
    QImage check = blank();
    QPainter checker(&check);
    DrawLayout(checker, *layout, area);
    checker.end();
    if (check == text.picture)
        text.layout = std::move(layout);
}

void TitleStrip::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        for (Entry& text : labels_) {
            text.picture = QImage();
            text.layout.reset();
        }
    QWidget::changeEvent(event);
}

} // namespace wavelux
