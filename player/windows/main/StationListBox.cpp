#include "windows/main/StationListBox.h"

#include "windows/main/StationListModel.h"

#include <QMouseEvent>
#include <QPaintEvent>

namespace wavelux {

namespace {
constexpr int kFrameMs = 500 / 9;
}

StationListBox::StationListBox(QWidget* parent)
    : QListView(parent)
    , delegate_(new StationRowDelegate(this)) {
    setItemDelegate(delegate_);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setLayoutMode(QListView::Batched);
    setBatchSize(2000);
    animation_.setInterval(kFrameMs);
    connect(&animation_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % 9;
        delegate_->SetAnimationFrame(frame_);
        if (!rows_)
            return;
        // Only the marker cells of the visible playing rows are repainted.
        const QModelIndex first = indexAt(QPoint(1, 1));
        if (!first.isValid())
            return;
        QModelIndex last = indexAt(QPoint(1, viewport()->height() - 1));
        const int end = last.isValid() ? last.row() : rows_->rowCount() - 1;
        for (int row = first.row(); row <= end; ++row) {
            const QModelIndex index = rows_->index(row);
            if (index.data(StationListModel::ActiveRole).toBool())
                viewport()->update(StationRowDelegate::MarkerRect(
                    visualRect(index), index.data(StationListModel::HasFavoriteBoxRole).toBool()));
        }
    });
}

void StationListBox::SetAnimating(bool running) {
    if (!running)
        animation_.stop();
    else if (!animation_.isActive())
        animation_.start();
}

void StationListBox::paintEvent(QPaintEvent* event) {
    // A frame of the playing marker repaints its cells only: the rows draw no
    // texts there.
    delegate_->SetExposed(event->region());
    QListView::paintEvent(event);
    delegate_->SetExposed(QRegion());
}

void StationListBox::SetRows(StationListModel* model) {
    rows_ = model;
    setModel(model);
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
    if (kind != StationListModel::Kind::Channel && kind != StationListModel::Kind::Favorite &&
        kind != StationListModel::Kind::MyChannel)
        return StationRowDelegate::Element::None;
    return StationRowDelegate::ElementAt(visualRect(index), point,
                                         index.data(StationListModel::HasFavoriteBoxRole).toBool());
}

void StationListBox::mousePressEvent(QMouseEvent* event) {
    pressed_ = ElementAt(event->position().toPoint(), &pressedRow_);
    if (pressed_ == StationRowDelegate::Element::Izb)
        emit IzbMouseDown(pressedRow_, event->button());
    QListView::mousePressEvent(event);
}

void StationListBox::mouseReleaseEvent(QMouseEvent* event) {
    int row = -1;
    const auto element = ElementAt(event->position().toPoint(), &row);
    QListView::mouseReleaseEvent(event);
    const bool sameElement = element == pressed_ && row == pressedRow_;
    pressed_ = StationRowDelegate::Element::None;
    if (row < 0)
        return;
    using Element = StationRowDelegate::Element;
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
    if (ElementAt(event->position().toPoint(), &row) == StationRowDelegate::Element::Background &&
        event->button() == Qt::LeftButton)
        emit BackgroundDoubleClicked(row);
    else
        QListView::mouseDoubleClickEvent(event);
}

} // namespace wavelux
