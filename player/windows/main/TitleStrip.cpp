/*
 * Draws the two marquee texts of the title strip from cached pictures, so that each step repaints
 * only what moved. Step asks StepMarquee for the next places, asks GlideArea for a region it can
 * shift one pixel on screen, moves the labels, and hands the rest to update, trimmed by ShownArea
 * to what the covers leave visible. paintEvent copies each label's picture. Where the labels
 * overlap, PaintOverlapping uses the per-column ink map that Prepare records to choose between the
 * two pictures and a real drawing. Pictures, ink maps and layouts are remade lazily after a text
 * or font change.
 */
#include "windows/main/TitleStrip.h"

#include "windows/common/Pictures.h"
#include "windows/main/PaintedShapes.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace wavelux {

namespace {

// The height of every label rectangle and picture, in logical pixels.
constexpr int kTextHeight = 16;
constexpr int kFirstStart = 28;
// Extra width that LayOut gives both labels beyond the advance of the first text.
constexpr int kPadding = 50;
constexpr QRgb kTextColour = 0xFF706D6D;
// Prepare compares raw picture pixels against this value: any pixel not exactly this colour counts
// as ink.
constexpr QRgb kStripColour = 0xFFFFFFFF;

} // namespace

TitleStrip::TitleStrip(QWidget* parent)
    : QWidget(parent) {
    // The strip paints all of its own pixels: nothing beneath is drawn again.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The first label starts at 28 and moves, and the second starts parked. These widths hold
    // until LayOut sets both or SetText widens one.
    labels_[First] = {QString(), {kFirstStart, true}, 37, false, {}, {}, {}};
    labels_[Second] = {QString(), {kMarqueeParked, false}, 111, false, {}, {}, {}};
}

QRect TitleStrip::LabelRect(Label label) const {
    return LabelRectAt(label, labels_[label].place.offset);
}

QRect TitleStrip::LabelRectAt(Label label, int offset) const {
    return QRect(offset, 0, labels_[label].width, kTextHeight);
}

bool TitleStrip::LiesOver(const GradientRect& cover) const {
    return cover.isVisible() && cover.parentWidget() == parentWidget();
}

void TitleStrip::SetText(Label label, const QString& text) {
    Entry& shown = labels_[label];
    const QRect before = LabelRect(label);
    // A changed text makes the cached picture and layout stale. The ink map is rewritten along
    // with the next picture.
    if (shown.text != text) {
        shown.picture = QImage();
        shown.layout.reset();
    }
    shown.text = text;
    shown.shown = true;
    // For example, a label 111 wide that gets a text 80 wide stays 111, while a text 130 wide
    // makes it 130.
    shown.width = std::max(shown.width, fontMetrics().horizontalAdvance(text));
    // The old and new rectangles share an offset, so their union covers whatever the wider label
    // now spans.
    update(before | LabelRect(label));
}

void TitleStrip::LayOut() {
    // Both labels take the first text's width: a first text 200 pixels wide gives each label 250.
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
    // These are copies, so labels_ keeps the current places until GlideArea has compared them with
    // the next ones.
    MarqueeLabel first = labels_[First].place;
    MarqueeLabel second = labels_[Second].place;
    StepMarquee(first, second, labels_[First].width);
    // This must run before Move, because GlideArea tells a glide from a jump by comparing the
    // stored place with the next one.
    const QRect glide = GlideArea({first, second});
    // One update for both labels: each is a trip through the repaint manager.
    const QRect changed = Move(First, first) | Move(Second, second);
    if (changed.isEmpty())
        return;
    QRegion dirty = ShownArea() & changed;
    // A single column has nothing to shift beyond the column the scroll uncovers. Example: shifted
    // spans x 10 to 109; after the scroll, columns 10 to 108 already hold the right pixels, so
    // only column 109 of it stays dirty.
    if (const QRect shifted = glide & changed; shifted.width() > 1) {
        // Where everything moves one pixel left, the window's pixels are
        // shifted (on the X server, with no pixels sent) and only the column
        // uncovered on the right is drawn. Where the toolkit cannot shift, it
        // draws all of the area again.
        scroll(-1, 0, shifted);
        dirty -= shifted.adjusted(0, 0, -1, 0);
    }
    update(dirty);
}

QRect TitleStrip::GlideArea(const std::array<MarqueeLabel, 2>& next) const {
    QRect area = rect();
    // The fades at both ends lie over the strip: a shift under them would move
    // their look too.
    for (const GradientRect* cover : covers_) {
        if (!LiesOver(*cover))
            continue;
        // LiesOver only accepts siblings, so a cover's geometry is in the parent's coordinates,
        // and this brings it into the strip's.
        const QRect over = cover->geometry().translated(-pos());
        if (!over.intersects(area))
            continue;
        // A cover reaching the left edge cuts the area from the left. Any other cover cuts it from
        // the right, and the tightest right bound is kept.
        if (over.left() <= area.left())
            area.setLeft(over.right() + 1);
        else
            area.setRight(std::min(area.right(), over.left() - 1));
    }
    for (Label label : {First, Second}) {
        const Entry& text = labels_[label];
        // A label whose next offset is exactly one pixel left glides with the shift. Hidden or
        // empty labels draw nothing, so they cannot spoil it.
        if (!text.shown || text.text.isEmpty() || next[label].offset == text.place.offset - 1)
            continue;
        // A text that stays or jumps must lie clear of the area.
        if (LabelRect(label).intersects(area) ||
            LabelRectAt(label, next[label].offset).intersects(area))
            return QRect();
    }
    return area;
}

QRegion TitleStrip::ShownArea() {
    std::vector<CoverPlace> places;
    places.reserve(covers_.size() + 1);
    // Entry 0 keys the strip's own geometry, so a move or resize of the strip also invalidates the
    // cache.
    places.push_back({geometry(), true, 0});
    for (GradientRect* cover : covers_)
        places.push_back({cover->geometry(), LiesOver(*cover), cover->OpaqueAreaVersion()});
    if (places == shownAt_)
        return shown_;
    shown_ = QRegion(rect());
    for (size_t at = 0; at < covers_.size(); ++at)
        if (places[at + 1].visible)
            shown_ -= covers_[at]->OpaqueArea().translated(covers_[at]->pos() - pos());
    shownAt_ = std::move(places);
    return shown_;
}

QRect TitleStrip::Move(Label label, MarqueeLabel place) {
    Entry& text = labels_[label];
    const bool moved = text.place.offset != place.offset;
    const QRect before = LabelRect(label);
    // The place is stored even when the offset is unchanged, so a change of the moving flag alone
    // is kept without a repaint.
    text.place = place;
    if (!moved || !text.shown || text.text.isEmpty())
        return QRect();
    // This is the union of where the text was and where it is, clipped to the strip.
    return (before | LabelRect(label)) & rect();
}

void TitleStrip::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect dirty = event->rect();
    // The dirty bounding rectangle is whitened first, so the copied pictures and any blended
    // drawing land on the same white that Prepare drew on.
    painter.fillRect(dirty, QColor::fromRgba(kStripColour));
    const auto drawn = [this, &dirty](Label label) {
        const Entry& text = labels_[label];
        return text.shown && !text.text.isEmpty() && LabelRect(label).intersects(dirty);
    };
    // The overlap path is taken only when both labels draw here and their shared rectangle meets
    // the dirty area.
    if (drawn(First) && drawn(Second) && (LabelRect(First) & LabelRect(Second)).intersects(dirty)) {
        PaintOverlapping(painter, event->region());
        return;
    }
    // The order is the same as in PaintOverlapping: the second label goes beneath the first.
    for (Label label : {Second, First}) {
        if (!drawn(label))
            continue;
        Entry& text = labels_[label];
        Prepare(text);
        DrawPictureParts(painter, text.picture, event->region(), LabelRect(label).topLeft());
    }
}

QRegion TitleStrip::InkIn(Label label, const QRect& span) const {
    const Entry& text = labels_[label];
    const QRect area = LabelRect(label);
    QRegion inked;
    const int from = std::max(span.left(), area.left());
    const int to = std::min(span.right(), area.right());
    // Collects runs of inked columns, one rectangle each. Example: with the label's left edge at
    // 100 and ink in its columns 3 to 5, the result is a rectangle from x 103, 3 wide and as tall
    // as span.
    for (int x = from; x <= to;) {
        const auto inkAt = [&](int column) {
            const size_t at = size_t(column - area.left());
            // Columns past the end of the ink map count as blank.
            return at < text.ink.size() && text.ink[at];
        };
        if (!inkAt(x)) {
            ++x;
            continue;
        }
        int end = x;
        while (end + 1 <= to && inkAt(end + 1))
            ++end;
        inked += QRect(x, span.top(), end - x + 1, span.height());
        x = end + 1;
    }
    return inked;
}

void TitleStrip::PaintOverlapping(QPainter& painter, const QRegion& dirty) {
    Entry& firstText = labels_[First];
    Entry& secondText = labels_[Second];
    Prepare(firstText);
    Prepare(secondText);
    const QRect first = LabelRect(First);
    const QRect second = LabelRect(Second);
    const QRect shared = first & second;
    const QRegion firstInk = InkIn(First, shared);
    const QRegion bothInk = firstInk & InkIn(Second, shared);
    // Where one text alone left ink, its picture holds the pixels of both
    // drawings: the second lies beneath, the first over it where it inked.
    DrawPictureParts(painter, secondText.picture, (dirty & second) - bothInk, second.topLeft());
    // The first label's picture covers its own rectangle, except the shared columns it left blank
    // (where the second shows through) and the columns both labels inked.
    const QRegion firstShows = QRegion(first) - (QRegion(shared) - firstInk) - bothInk;
    DrawPictureParts(painter, firstText.picture, dirty & firstShows, first.topLeft());
    // Where both did, the first's glyphs blend into the second's: drawn.
    const QRegion blended = dirty & bothInk;
    if (blended.isEmpty())
        return;
    painter.save();
    painter.setClipRegion(blended);
    // Drawn in the plain painting order over the already-whitened area, with the clip limiting the
    // drawing to the columns both labels inked.
    for (Label label : {Second, First}) {
        const Entry& text = labels_[label];
        if (text.layout)
            DrawLayout(painter, *text.layout, LabelRect(label));
        else
            DrawText(painter, text, LabelRect(label));
    }
    painter.restore();
}

void TitleStrip::DrawText(QPainter& painter, const Entry& text, const QRect& area) {
    painter.save();
    painter.setPen(QColor::fromRgba(kTextColour));
    painter.setClipRect(area, Qt::IntersectClip);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight, text.text);
    painter.restore();
}

void TitleStrip::DrawLayout(QPainter& painter, const QTextLayout& layout, const QRect& area) {
    painter.save();
    painter.setPen(QColor::fromRgba(kTextColour));
    painter.setClipRect(area, Qt::IntersectClip);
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
    // A device pixel marks every column it touches.
    text.ink.assign(size_t(size.width()), false);
    for (int y = 0; y < text.picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(text.picture.constScanLine(y));
        for (int x = 0; x < text.picture.width(); ++x) {
            if (line[x] == kStripColour)
                continue;
            // Device pixel x spans logical x/ratio to (x+1)/ratio. At ratio 1.5, pixel 1 marks
            // columns 0 and 1, and pixel 2 marks only column 1. The last column is clamped to the
            // label width.
            const int last = std::min(int(std::ceil((x + 1) / ratio)), size.width()) - 1;
            for (int column = int(x / ratio); column <= last; ++column)
                text.ink[size_t(column)] = true;
        }
    }

    // Laid out as a single line the width of the label, with no wrapping and left to right,
    // matching DrawText's options.
    auto layout = std::make_unique<QTextLayout>(text.text, font(), this);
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
    // The old layout is dropped before the check, so a layout that fails it leaves
    // PaintOverlapping using DrawText.
    text.layout.reset();
    if (!line.isValid())
        return;
    // A text of several lines, or one this font lays out otherwise, fails here.
    QImage check = blank();
    QPainter checker(&check);
    DrawLayout(checker, *layout, area);
    checker.end();
    // The layout is kept only when its drawing is pixel-identical to the picture, so blended
    // columns match the copied pixels around them.
    if (check == text.picture)
        text.layout = std::move(layout);
}

void TitleStrip::changeEvent(QEvent* event) {
    // Pictures and layouts were made in the old font. Dropping them makes Prepare remake them on
    // the next paint. Label widths are not recomputed here.
    if (event->type() == QEvent::FontChange)
        for (Entry& text : labels_) {
            text.picture = QImage();
            text.layout.reset();
        }
    QWidget::changeEvent(event);
}

} // namespace wavelux
