#pragma once

#include "windows/common/Backdrop.h"
#include "windows/main/StationRowDelegate.h"

#include <QListView>
#include <QPersistentModelIndex>
#include <vector>

namespace wavelux {

class StationListModel;

// A list box of station rows: reports presses on the rows' elements with the
// row they belong to, and runs the playing animation. Main thread only.
class StationListBox : public QListView {
    Q_OBJECT
public:
    explicit StationListBox(QWidget* parent);

    void SetRows(StationListModel* model);
    // The playing animation runs only while the list can be seen (it starts
    // stopped).
    void SetAnimating(bool running);
    bool Animating() const { return animating_; }
    // The next of the marker's nine frames, every 500/9 ms while animating.
    void AnimationStep();
    StationListModel* Rows() const { return rows_; }
    // What the news row shows besides its title.
    void SetNewsLook(std::function<StationRowDelegate::NewsRowLook()> look) {
        delegate_->SetNewsLook(std::move(look));
    }

signals:
    void BackgroundClicked(int row);
    void BackgroundDoubleClicked(int row);
    void BackgroundMouseUp(int row, Qt::MouseButton button, QPoint globalPosition);
    void IzbMouseDown(int row, Qt::MouseButton button);
    void IzbChanged(int row);
    void InfoClicked(int row);
    // The news row's close button and its link.
    void NewsCloseClicked(int row);
    void NewsLinkClicked(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The view's scrolling and size, which the marker cells were placed for.
    QRect Placement() const;
    // Whether the marker cells taken last still lie where the playing rows do.
    bool MarkerCellsHold() const;
    // Whether `region` lies in the marker cells alone.
    bool MarkerCellsOnly(const QRegion& region) const;
    void PaintMarkerCells(QPainter& painter, const QRegion& region);
    StationRowDelegate::Element ElementAt(const QPoint& point, int* row) const;
    void RowsChanged(const QModelIndex& top, const QModelIndex& bottom);

    StationListModel* rows_ = nullptr;
    StationRowDelegate* delegate_ = nullptr;
    // What the window shows beneath the rows: a marker frame then repaints
    // none of the panels under the list.
    Backdrop* backdrop_;
    bool animating_ = false;
    // The marker cells of the playing rows and the rows' rectangles, in the
    // view, and the scrolling and size of the view they were taken at.
    struct MarkerCell {
        QRect cell;
        QRect rowRect;
        QPersistentModelIndex row;
    };
    std::vector<MarkerCell> markerCells_;
    // The view's item option, taken with the cells: setting one up costs
    // more than drawing a cell.
    QStyleOptionViewItem markerOption_;
    QRect markersPlacement_;
    std::vector<QPersistentModelIndex> activeRows_; // the rows that show the marker
    bool activeRowsStale_ = true;                   // all rows must be asked again
    bool cellsStale_ = true; // the playing rows changed since the cells were placed
    int frame_ = 0;
    StationRowDelegate::Element pressed_ = StationRowDelegate::Element::None;
    int pressedRow_ = -1;
};

} // namespace wavelux
