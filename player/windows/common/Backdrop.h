#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <vector>

class QPainter;
class QRegion;
class QWidget;

namespace wavelux {

// What the window draws beneath a widget, kept as a picture: while it is held
// the widget paints opaque, so that its frames repaint none of its parents.
// The picture is taken only while no widget stacked above the owner lies over
// it; until then the window draws beneath the owner as usual. Main thread only.
class Backdrop : public QObject {
public:
    explicit Backdrop(QWidget& owner);

    // Takes the picture when it is missing and the owner can be seen and lies
    // bare; called outside painting, since it draws the window.
    void Refresh();
    // Lets the window draw beneath the owner again, until the next Refresh.
    void Drop();
    bool Held() const { return !picture_.isNull(); }
    // True while the window draws the picture: the owner paints nothing then.
    bool Taking() const { return taking_; }
    // Paints the part of the picture in `region`, when it is held.
    void PaintIn(QPainter& painter, const QRegion& region) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch();

    QWidget& owner_;
    QImage picture_;
    bool taking_ = false;
    // The owner and its parents: the picture holds while none of them moves,
    // resizes or changes look.
    std::vector<QPointer<QWidget>> watched_;
};

} // namespace wavelux
