/*
 * Paints each row of the station list and answers where a row's clickable elements lie, using the
 * same static geometry functions for both, so hit tests match what is drawn. paint dispatches on
 * the row's kind: the news row, the fixed header rows, and station rows with picture, elided name
 * and genre, playing bars, star and info button. Two pieces of state tie it to the view: exposed_,
 * set by the view around a repaint, lets a repaint confined to the marker cell draw only
 * background and bars, and hotRow_ records the last row drawn under the pointer. The frame index
 * chooses the bar heights from kFrames.
 */
#include "windows/main/StationRowDelegate.h"

#include "windows/main/StationListModel.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <iterator>

namespace wavelux {

namespace {

using Kind = StationListModel::Kind;

constexpr int kRowHeight = 32;
constexpr int kNewsHeight = 87;
// The info and favourite areas are strips at the right end of a station row, info outermost, and
// the marker cell sits to the left of them.
constexpr int kInfoArea = 29;
constexpr int kIzbArea = 28;
constexpr int kActiveWidth = 30;
const QColor kNameColour = QColor::fromRgba(0xFF676565);
const QColor kDescColour = QColor::fromRgba(0xFF9A9797);
const QColor kHeaderColour = QColor::fromRgba(0xFF8C8989);

// Bar heights of the playing animation, one column of three bars per frame.
constexpr int kFrames[9][3] = {{3, 8, 5}, {5, 10, 3}, {8, 6, 6},  {10, 4, 9}, {7, 3, 11},
                               {4, 6, 8}, {6, 9, 5},  {9, 11, 3}, {5, 7, 7}};
// Computed at compile time from the table (11), so MarkerBarsRect covers the bars of every frame.
constexpr int kTallestBar = [] {
    int tallest = 0;
    for (const auto& frame : kFrames)
        for (int height : frame)
            tallest = std::max(tallest, height);
    return tallest;
}();
constexpr int kBarCount = int(std::size(kFrames[0]));
constexpr int kBarsLeft = 8;
constexpr int kBarPitch = 5;
constexpr int kBarWidth = 3;

// The start of `text` that `width` pixels can show, elided: a printing
// character takes a pixel at least, so what lies beyond `width` characters
// never shows, and a name of millions of characters is not laid out whole.
QString Elided(const QFontMetrics& metrics, const QString& text, int width) {
    // One character past the width is kept so that elidedText still sees more text than fits and
    // adds the ellipsis; a negative width keeps one character.
    const qsizetype keep = qsizetype(std::max(width, 0)) + 1;
    if (text.size() <= keep)
        return metrics.elidedText(text, Qt::ElideRight, width);
    // The cut must not split a surrogate pair; with width 100 and a high surrogate at position
    // 100, only the first 100 characters are kept.
    const qsizetype cut = text.at(keep - 1).isHighSurrogate() ? keep - 1 : keep;
    return metrics.elidedText(text.left(cut), Qt::ElideRight, width);
}

// The bars stand on a line a little below the cell's middle.
int MarkerBaseline(const QRect& area) {
    // For a 32-pixel row at top 0, center().y() is 15, so the bars stand on y 21.
    return area.center().y() + 6;
}

} // namespace

QRect StationRowDelegate::InfoRect(const QRect& row) {
    // right() is inclusive, hence the +1: a row spanning x 0 to 299 gives info x 271 to 299.
    return QRect(row.right() - kInfoArea + 1, row.top(), kInfoArea, row.height());
}

QRect StationRowDelegate::IzbRect(const QRect& row) {
    // Just left of the info strip: the same row gives the box x 243 to 270.
    return QRect(row.right() - kInfoArea - kIzbArea + 1, row.top(), kIzbArea, row.height());
}

StationRowDelegate::Element StationRowDelegate::ElementAt(const QRect& row, const QPoint& point,
                                                          bool hasFavoriteBox) {
    if (!row.contains(point))
        return Element::None;
    if (hasFavoriteBox && InfoRect(row).contains(point))
        return Element::Info;
    if (hasFavoriteBox && IzbRect(row).contains(point))
        return Element::Izb;
    // Any other point in the row, including every point of a row without a favourite box, is the
    // background.
    return Element::Background;
}

QRect StationRowDelegate::MarkerRect(const QRect& row, bool hasFavoriteBox) {
    // With a favourite box the cell lies just left of it (x 213 to 242 in a 300-wide row); without
    // one it spans x 256 to 293.
    return hasFavoriteBox
               ? QRect(IzbRect(row).left() - kActiveWidth, row.top(), kActiveWidth, row.height())
               : QRect(row.right() - 43, row.top(), 38, row.height());
}

QRect StationRowDelegate::NewsCloseRect(const QRect& row) {
    // A 16 by 16 square 5 pixels in from the top right corner.
    return QRect(row.right() - 21, row.top() + 5, 16, 16);
}

QRect StationRowDelegate::NewsLinkRect(const QRect& row) {
    return QRect(row.right() - 120, row.bottom() - 21, 115, 18);
}

StationRowDelegate::Element StationRowDelegate::NewsElementAt(const QRect& row, const QPoint& point,
                                                              bool linkVisible) {
    if (!row.contains(point))
        return Element::None;
    // The close button is tested before the link, and a hidden link is never reported.
    if (NewsCloseRect(row).contains(point))
        return Element::NewsClose;
    if (linkVisible && NewsLinkRect(row).contains(point))
        return Element::NewsLink;
    return Element::Background;
}

void StationRowDelegate::PaintNews(QPainter* painter, const QRect& rect,
                                   const QString& title) const {
    // The look is fetched once per paint, so the callback runs once for each time the news row is
    // drawn.
    const NewsRowLook look = NewsLook();
    // icon: the news picture at the left.
    const QRect icon(rect.left() + 5, rect.top() + 8, 70, 70);
    if (!look.icon.isNull())
        painter->drawImage(icon, look.icon);
    const int textLeft = icon.right() + 9;
    // The title stops 4 pixels short of the close button, while the news text below runs to 6
    // pixels from the right edge and wraps within 38 pixels.
    const int textRight = NewsCloseRect(rect).left() - 4;
    QFont font = painter->font();
    // text: the title on the top line.
    font.setPixelSize(13);
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(kNameColour);
    const QRect titleRect(textLeft, rect.top() + 5, textRight - textLeft, 18);
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(title, Qt::ElideRight, titleRect.width()));
    // desc: the news text in the middle.
    font.setPixelSize(11);
    font.setBold(false);
    painter->setFont(font);
    painter->setPen(kDescColour);
    const QRect descRect(textLeft, rect.top() + 24, rect.right() - 6 - textLeft, 38);
    painter->drawText(descRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, look.desc);
    // icloseNews: a small cross at the top right.
    const QRectF cross = QRectF(NewsCloseRect(rect)).adjusted(4, 4, -4, -4);
    painter->setPen(QPen(kHeaderColour, 1.5));
    painter->drawLine(cross.topLeft(), cross.bottomRight());
    painter->drawLine(cross.topRight(), cross.bottomLeft());
    // linck with its caption linktext at the bottom right.
    if (look.linkVisible) {
        font.setPixelSize(11);
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(QColor::fromRgba(0xFF66979E));
        painter->drawText(NewsLinkRect(rect), Qt::AlignRight | Qt::AlignVCenter, look.linkText);
    }
    painter->setPen(QColor(0xDE, 0xDE, 0xDE));
    painter->drawLine(rect.left() + 3, rect.bottom(), rect.right() - 3, rect.bottom());
}

QSize StationRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const auto kind = Kind(index.data(StationListModel::KindRole).toInt());
    // The width comes from the view; the height is 87 for the news row and 32 for every other row.
    return QSize(option.rect.width(), kind == Kind::News ? kNewsHeight : kRowHeight);
}

void StationRowDelegate::PaintFixed(QPainter* painter, const QRect& rect, const QString& text,
                                    bool news) const {
    QFont font = painter->font();
    font.setPixelSize(news ? 13 : 16);
    painter->setFont(font);
    painter->setPen(kHeaderColour);
    painter->drawText(rect.adjusted(6, 0, -6, 0),
                      Qt::AlignVCenter | (news ? Qt::AlignLeft : Qt::AlignHCenter), text);
    painter->setPen(QColor(0xDE, 0xDE, 0xDE));
    // A separator line on the row's bottom pixel row, 3 pixels in from each side.
    painter->drawLine(rect.left() + 3, rect.bottom(), rect.right() - 3, rect.bottom());
}

void StationRowDelegate::PaintPlayingMarker(QPainter* painter, const QRect& area) const {
    const int baseline = MarkerBaseline(area);
    for (int bar = 0; bar < kBarCount; ++bar) {
        // frame_ is always 0 to 8 for the non-negative frames the list box passes; bars stand at
        // 8, 13 and 18 pixels from the cell's left, each 3 pixels wide, rising from the baseline.
        const int height = kFrames[frame_][bar];
        painter->fillRect(
            QRect(area.left() + kBarsLeft + bar * kBarPitch, baseline - height, kBarWidth, height),
            QColor::fromRgba(0xFF8CB7C9));
    }
}

QRect StationRowDelegate::MarkerBarsRect(const QRect& marker) {
    // The bars span (3 - 1) * 5 + 3 = 13 pixels across and the tallest bar's height; for a cell x
    // 213 to 242 in a row at top 0 this is (221, 10, 13, 11).
    const QRect bars(marker.left() + kBarsLeft, MarkerBaseline(marker) - kTallestBar,
                     (kBarCount - 1) * kBarPitch + kBarWidth, kTallestBar);
    // A pixel round them, for edges that fall between device pixels.
    return bars.adjusted(-1, -1, 1, 1) & marker;
}

void StationRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const QRect rect = option.rect;
    const auto kind = Kind(index.data(StationListModel::KindRole).toInt());
    // The save is matched by a restore on each of the three return paths, so font, pen, brush and
    // hints never leak to the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (kind == Kind::News) {
        PaintNews(painter, rect, index.data(StationListModel::TextRole).toString());
        painter->restore();
        return;
    }
    if (kind != Kind::Channel && kind != Kind::Favorite && kind != Kind::MyChannel) {
        PaintFixed(painter, rect, index.data(StationListModel::TextRole).toString(),
                   kind == Kind::News);
        painter->restore();
        return;
    }

    // itemfon: the background with its hot look; styleselected over it.
    if (option.state & QStyle::State_MouseOver) {
        hotRow_ = index;
        painter->fillRect(rect, QColor(0xF3, 0xF3, 0xF3));
    } else if (hotRow_ == index) {
        hotRow_ = QPersistentModelIndex();
    }
    // The selected fill goes over the hot fill, so a selected row looks the same under the
    // pointer.
    if (index.data(StationListModel::SelectedRole).toBool())
        painter->fillRect(rect, QColor::fromRgba(0xFFE3EEF2));
    painter->setPen(QColor(0xE6, 0xE6, 0xE6));
    painter->drawLine(rect.left() + 3, rect.bottom(), rect.right() - 3, rect.bottom());

    const bool stationRow = index.data(StationListModel::HasFavoriteBoxRole).toBool();
    const QRect marker = MarkerRect(rect, stationRow);
    const bool active = index.data(StationListModel::ActiveRole).toBool();
    // The texts, the picture and the boxes lie outside the marker cell.
    if (!exposed_.isEmpty() && (exposed_ & rect).subtracted(marker).isEmpty()) {
        if (active)
            PaintPlayingMarker(painter, marker);
        painter->restore();
        return;
    }

    // The picture is scaled into a 30 by 30 square, 1 pixel in from the row's top left corner.
    const QImage icon = index.data(StationListModel::IconRole).value<QImage>();
    if (!icon.isNull())
        painter->drawImage(QRect(rect.left() + 1, rect.top() + 1, 30, 30), icon);

    // Texts end where the marker cell starts, so they never run under the bars.
    const int textRight = marker.left();
    QFont font = painter->font();
    // Station rows show a 13-pixel name and a 10-pixel genre on two lines; my-channel rows show
    // one 14-pixel name centred in the row.
    font.setPixelSize(stationRow ? 13 : 14);
    painter->setFont(font);
    painter->setPen(kNameColour);
    const QString name = index.data(StationListModel::TextRole).toString();
    if (stationRow) {
        const QRect nameRect(rect.left() + 37, rect.top() + 1, textRight - rect.left() - 37, 18);
        painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                          Elided(painter->fontMetrics(), name, nameRect.width()));
        font.setPixelSize(10);
        painter->setFont(font);
        painter->setPen(kDescColour);
        const QRect descRect(rect.left() + 37, rect.top() + 17, nameRect.width(), 15);
        painter->drawText(descRect, Qt::AlignLeft | Qt::AlignVCenter,
                          Elided(painter->fontMetrics(),
                                 index.data(StationListModel::DescRole).toString(),
                                 descRect.width()));
    } else {
        const QRect nameRect(rect.left() + 37, rect.top(), textRight - rect.left() - 37,
                             rect.height());
        painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                          Elided(painter->fontMetrics(), name, nameRect.width()));
    }

    if (active)
        PaintPlayingMarker(painter, marker);

    if (stationRow) {
        // izb: the favourite box, a star that is filled when ticked.
        const QRectF box = QRectF(IzbRect(rect)).adjusted(7, 9, -7, -9);
        QPainterPath star;
        // Ten corners 36 degrees apart, starting straight up, alternating between radius half the
        // box width and 0.22 of it.
        for (int point = 0; point < 10; ++point) {
            const double radius = point % 2 ? box.width() * 0.22 : box.width() * 0.5;
            const double angle = -M_PI / 2 + point * M_PI / 5;
            const QPointF corner(box.center().x() + radius * std::cos(angle),
                                 box.center().y() + radius * std::sin(angle));
            point ? star.lineTo(corner) : star.moveTo(corner);
        }
        star.closeSubpath();
        const bool ticked = index.data(StationListModel::IzbRole).toBool();
        painter->setPen(QPen(ticked ? QColor(0xD9, 0x9A, 0x14) : QColor(0xB5, 0xB5, 0xB5), 1.2));
        painter->setBrush(ticked ? QColor(0xF2, 0xB6, 0x32) : Qt::transparent);
        painter->drawPath(star);
        // info: a small "i" button, 7 by 15.
        const QRect info = InfoRect(rect);
        // The button is 7 by 15, centred in the info strip: a 3 by 3 dot at its top, then a 3 by
        // 10 stem starting 5 pixels down.
        const QRect button(info.center().x() - 3, info.center().y() - 7, 7, 15);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xB5, 0xB5, 0xB5));
        painter->drawEllipse(QRectF(button.left() + 2, button.top(), 3, 3));
        painter->drawRoundedRect(QRectF(button.left() + 2, button.top() + 5, 3, 10), 1, 1);
    }
    painter->restore();
}

} // namespace wavelux
