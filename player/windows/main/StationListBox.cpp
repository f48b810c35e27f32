/*
 * Shows the station rows in a list view that turns presses and releases on a row's elements into
 * signals carrying the row, and animates the playing marker of the active rows. AnimationStep
 * moves the delegate to the next frame and asks for a repaint of just the bars in each visible
 * marker cell. It keeps a cache of the active rows and of their cells, and the model's signals,
 * wired in SetRows, mark that cache stale. paintEvent recognises a repaint that lies wholly in
 * those cells and draws only those rows over the backdrop, skipping the view's own pass over every
 * visible row.
 */
#include "windows/main/StationListBox.h"

#include "windows/main/StationListModel.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace wavelux {

StationListBox::StationListBox(QWidget* parent)
    : QListView(parent)
    , delegate_(new StationRowDelegate(this))
    , backdrop_(new Backdrop(*viewport())) {
    // With no selection, editing or focus, rows react to the mouse only through the signals below;
    // mouse tracking gives the delegate State_MouseOver without a button held.
    setItemDelegate(delegate_);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    // Batched layout places the rows 2000 at a time, so a long list stays responsive while it is
    // laid out.
    setLayoutMode(QListView::Batched);
    setBatchSize(2000);
}

void StationListBox::SetAnimating(bool running) {
    // This only gates AnimationStep and asks for no repaint, so a stopped marker keeps showing its
    // last frame.
    animating_ = running;
}

void StationListBox::AnimationStep() {
    if (!animating_)
        return;
    // The frame cycles through 0 to 8, so frame 8 is followed by 0.
    frame_ = (frame_ + 1) % 9;
    delegate_->SetAnimationFrame(frame_);
    // The frame still advances while the view is hidden or has no model, so the bars resume from
    // the current frame when shown.
    if (!rows_ || !viewport()->isVisible())
        return;
    backdrop_->Refresh();
    // Where the markers lie is asked again only after the playing rows changed
    // or the view scrolled or resized: placing a row costs more than painting it.
    if (!MarkerCellsHold()) {
        // A full rescan runs only after activeRowsStale_ was set by a reset, an insert, a removal,
        // a layout change or a wide dataChanged; otherwise RowsChanged has kept activeRows_
        // current.
        if (activeRowsStale_) {
            activeRows_.clear();
            for (int row = 0; row < rows_->rowCount(); ++row)
                if (rows_->index(row).data(StationListModel::ActiveRole).toBool())
                    activeRows_.emplace_back(rows_->index(row));
            activeRowsStale_ = false;
        }
        markerCells_.clear();
        for (const QPersistentModelIndex& index : activeRows_) {
            // A row removed since the scan leaves an invalid persistent index, which is skipped
            // and gets no cell.
            if (!index.isValid())
                continue;
            // The rectangles are in viewport coordinates; rows scrolled out of sight keep cells
            // outside the viewport, which the update loop below filters out.
            const QRect rowRect = visualRect(index);
            markerCells_.push_back(
                {StationRowDelegate::MarkerRect(
                     rowRect, index.data(StationListModel::HasFavoriteBoxRole).toBool()),
                 rowRect, index});
        }
        // PaintMarkerCells reuses this option for every cell, so it reflects the view's state at
        // the moment the cells were placed.
        initViewItemOption(&markerOption_);
        cellsStale_ = false;
        // Recording the scroll offsets and size makes MarkerCellsHold fail after any scroll or
        // resize, so the cells are placed again on the next step.
        markersPlacement_ = Placement();
    }
    // Only the marker bars of the visible playing rows are repainted.
    for (const MarkerCell& marker : markerCells_)
        if (marker.cell.intersects(viewport()->rect()))
            viewport()->update(StationRowDelegate::MarkerBarsRect(marker.cell));
}

void StationListBox::paintEvent(QPaintEvent* event) {
    if (backdrop_->Taking())
        return;
    const QRegion& region = event->region();
    // A frame of the playing marker repaints its cells only: the rows draw no
    // texts there.
    delegate_->SetExposed(region);
    // This is true only while the cached cells are current and the region lies inside them, as it
    // does for the bar rectangles AnimationStep updates.
    const bool markersOnly = MarkerCellsOnly(region);
    // On the marker-only path the backdrop is painted first so the taller bars of the previous
    // frame are covered before the new frame is drawn.
    if (backdrop_->Held() || markersOnly) {
        QPainter painter(viewport());
        backdrop_->PaintIn(painter, region);
        if (markersOnly)
            PaintMarkerCells(painter, region);
    }
    if (!markersOnly)
        QListView::paintEvent(event);
    delegate_->SetExposed(QRegion());
}

QRect StationListBox::Placement() const {
    // For example, a 300 by 400 viewport scrolled 64 pixels down gives QRect(0, 64, 300, 400).
    return QRect(QPoint(horizontalOffset(), verticalOffset()), viewport()->size());
}

bool StationListBox::MarkerCellsHold() const {
    // All three must hold: the active rows known, no membership change since placement, and the
    // same scroll and size.
    return !activeRowsStale_ && !cellsStale_ && Placement() == markersPlacement_;
}

void StationListBox::RowsChanged(const QModelIndex& top, const QModelIndex& bottom) {
    // A picture or a mark of a few rows (a logo arriving, a station played):
    // only those rows are asked whether they play, never the whole list.
    constexpr int kFewRows = 64;
    // A full rescan is already due, so tracking individual rows would be wasted.
    if (activeRowsStale_)
        return;
    // Invalid bounds, or a span of 65 rows or more, fall back to a full rescan: rows 0 to 63 are
    // checked one by one, while rows 0 to 64 are not.
    if (!top.isValid() || !bottom.isValid() || bottom.row() - top.row() >= kFewRows) {
        activeRowsStale_ = true;
        return;
    }
    for (int row = top.row(); row <= bottom.row(); ++row) {
        const QModelIndex index = rows_->index(row);
        const bool active = index.data(StationListModel::ActiveRole).toBool();
        const auto known = std::find(activeRows_.begin(), activeRows_.end(), index);
        // Nothing changes when the row's membership in activeRows_ already matches its flag, for
        // example when only a logo changed.
        if (active == (known != activeRows_.end()))
            continue;
        if (active)
            activeRows_.emplace_back(index);
        else
            activeRows_.erase(known);
        // Cells need placing again only when the set of playing rows changed.
        cellsStale_ = true;
    }
}

bool StationListBox::MarkerCellsOnly(const QRegion& region) const {
    if (!MarkerCellsHold())
        return false;
    QRegion cells;
    for (const MarkerCell& marker : markerCells_)
        cells += marker.cell;
    // Empty when every part of the region falls inside some cell; an empty region also counts as
    // cells only.
    return (region - cells).isEmpty();
}

void StationListBox::PaintMarkerCells(QPainter& painter, const QRegion& region) {
    // Only the rows of these cells lie there: they are drawn as the view
    // draws them, without its walk over every row in sight.
    for (const MarkerCell& marker : markerCells_) {
        // Rows removed since placement, and cells the region does not touch, are skipped.
        if (!marker.row.isValid() || !region.intersects(marker.cell))
            continue;
        QStyleOptionViewItem option = markerOption_;
        option.rect = marker.rowRect;
        // The hover state comes from the delegate's last hot row, so a row under the pointer keeps
        // its hot background when it is drawn through this path.
        option.state.setFlag(QStyle::State_MouseOver, marker.row == delegate_->HotRow());
        // The delegate's exposed region covers only the cells here, so it draws the row background
        // and the bars and skips the texts and boxes.
        delegate_->paint(&painter, option, marker.row);
    }
}

void StationListBox::scrollContentsBy(int dx, int dy) {
    // The rows move over a backdrop that stays: an opaque viewport would have
    // its pixels copied along, the backdrop's with them.
    const bool opaque = viewport()->testAttribute(Qt::WA_OpaquePaintEvent);
    // The attribute is switched off only for the base scroll and then restored, so the viewport's
    // ordinary painting is left as it was.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, false);
    QListView::scrollContentsBy(dx, dy);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

void StationListBox::SetRows(StationListModel* model) {
    // rows_ is set before setModel so that ElementAt and the handlers below see the same model as
    // the view.
    rows_ = model;
    setModel(model);
    // Which rows play is asked again after any change of the rows; after a
    // change of a few rows' data, of those rows only.
    activeRowsStale_ = true;
    const auto stale = [this] {
        activeRowsStale_ = true;
    };
    connect(model, &QAbstractItemModel::dataChanged, this, &StationListBox::RowsChanged);
    connect(model, &QAbstractItemModel::modelReset, this, stale);
    connect(model, &QAbstractItemModel::rowsInserted, this, stale);
    connect(model, &QAbstractItemModel::rowsRemoved, this, stale);
    connect(model, &QAbstractItemModel::layoutChanged, this, stale);
}

StationRowDelegate::Element StationListBox::ElementAt(const QPoint& point, int* row) const {
    const QModelIndex index = indexAt(point);
    *row = index.isValid() ? index.row() : -1;
    if (!index.isValid())
        return StationRowDelegate::Element::None;
    const auto kind = StationListModel::Kind(index.data(StationListModel::KindRole).toInt());
    if (kind == StationListModel::Kind::News)
        return StationRowDelegate::NewsElementAt(visualRect(index), point,
                                                 delegate_->NewsLook().linkVisible);
    // Header rows report None, so presses and releases on them emit nothing.
    if (kind != StationListModel::Kind::Channel && kind != StationListModel::Kind::Favorite &&
        kind != StationListModel::Kind::MyChannel)
        return StationRowDelegate::Element::None;
    return StationRowDelegate::ElementAt(visualRect(index), point,
                                         index.data(StationListModel::HasFavoriteBoxRole).toBool());
}

void StationListBox::mousePressEvent(QMouseEvent* event) {
    pressed_ = ElementAt(event->position().toPoint(), &pressedRow_);
    // The favourite box reports a press at once, with whichever button was pressed.
    if (pressed_ == StationRowDelegate::Element::Izb)
        emit IzbMouseDown(pressedRow_, event->button());
    QListView::mousePressEvent(event);
}

void StationListBox::mouseReleaseEvent(QMouseEvent* event) {
    int row = -1;
    const auto element = ElementAt(event->position().toPoint(), &row);
    // The base handler runs before any signal, so the view has finished handling the release when
    // the signal is emitted.
    QListView::mouseReleaseEvent(event);
    // A click needs the release on the same element of the same row as the press, e.g. a press on
    // row 3's box and a release on row 3's background is no click.
    const bool sameElement = element == pressed_ && row == pressedRow_;
    // Cleared so a later release without a press of its own cannot pair with this one.
    pressed_ = StationRowDelegate::Element::None;
    if (row < 0)
        return;
    using Element = StationRowDelegate::Element;
    // BackgroundMouseUp is emitted for any button even without a matching press; BackgroundClicked
    // only for a left-button press and release on the same row's background.
    if (element == Element::Background) {
        if (sameElement && event->button() == Qt::LeftButton)
            emit BackgroundClicked(row);
        emit BackgroundMouseUp(row, event->button(), event->globalPosition().toPoint());
    } else if (sameElement && event->button() == Qt::LeftButton && element == Element::Izb) {
        emit IzbChanged(row);
    } else if (sameElement && event->button() == Qt::LeftButton && element == Element::Info) {
        emit InfoClicked(row);
    } else if (sameElement && event->button() == Qt::LeftButton && element == Element::NewsClose) {
        emit NewsCloseClicked(row);
    } else if (sameElement && event->button() == Qt::LeftButton && element == Element::NewsLink) {
        emit NewsLinkClicked(row);
    }
}

void StationListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    int row = -1;
    // A left double click on a row's background is consumed here and does not reach the base view;
    // anything else goes on to QListView.
    if (ElementAt(event->position().toPoint(), &row) == StationRowDelegate::Element::Background &&
        event->button() == Qt::LeftButton)
        emit BackgroundDoubleClicked(row);
    else
        QListView::mouseDoubleClickEvent(event);
}

} // namespace wavelux
