#pragma once

#include <QImage>
#include <QPersistentModelIndex>
#include <QRect>
#include <QRegion>
#include <QStyledItemDelegate>
#include <functional>

namespace wavelux {

// Draws the list rows: the fixed rows as one centred text, station rows with
// their elements (icon, name, genre text, playing marker, favourite box, info
// button) at the places the row style gives them.
class StationRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Element { None, Background, Izb, Info, NewsClose, NewsLink };

    // What the news row shows besides its text (the title).
    struct NewsRowLook {
        QString desc;
        QImage icon;
        bool linkVisible = false;
        QString linkText;
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    // The element of a station row under `point` (row coordinates in `row`).
    static Element ElementAt(const QRect& row, const QPoint& point, bool hasFavoriteBox);
    static QRect IzbRect(const QRect& row);
    static QRect InfoRect(const QRect& row);
    // The playing marker's cell.
    static QRect MarkerRect(const QRect& row, bool hasFavoriteBox);
    // Where the playing marker's bars stand in a marker cell, in any frame:
    // the rest of the cell looks the same from frame to frame.
    static QRect MarkerBarsRect(const QRect& marker);
    // The news row's elements "icloseNews" and "linck" (shown or not).
    static Element NewsElementAt(const QRect& row, const QPoint& point, bool linkVisible);
    static QRect NewsCloseRect(const QRect& row);
    static QRect NewsLinkRect(const QRect& row);
    void SetNewsLook(std::function<NewsRowLook()> look) { newsLook_ = std::move(look); }
    NewsRowLook NewsLook() const { return newsLook_ ? newsLook_() : NewsRowLook(); }

    // The frame of the playing animation: 9 frames in 0.5 s, looping.
    void SetAnimationFrame(int frame) { frame_ = frame % 9; }
    // The part of the view being repainted, in its coordinates; empty when
    // unknown. A row of which only the marker cell is repainted draws no more.
    void SetExposed(const QRegion& exposed) { exposed_ = exposed; }
    // The station row drawn hot last: the view repaints the rows its pointer
    // leaves and enters, so this is the row the view holds hot.
    QModelIndex HotRow() const { return hotRow_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void PaintFixed(QPainter* painter, const QRect& rect, const QString& text, bool news) const;
    void PaintPlayingMarker(QPainter* painter, const QRect& area) const;
    void PaintNews(QPainter* painter, const QRect& rect, const QString& title) const;

    int frame_ = 0;
    QRegion exposed_;
    mutable QPersistentModelIndex hotRow_;
    std::function<NewsRowLook()> newsLook_;
};

} // namespace wavelux
