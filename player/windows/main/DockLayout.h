#pragma once

#include <QLayout>
#include <QMargins>
#include <memory>
#include <vector>

namespace wavelux {

// Stacks children the way the player's windows are designed: panels docked at
// the top or bottom in insertion order, each with its own margins and fixed
// height, and the rest of the space shared by the "client" children. A hidden
// child takes no room. Main thread only.
class DockLayout : public QLayout {
public:
    enum class Dock { Top, Bottom, Client };

    explicit DockLayout(QWidget* parent);
    ~DockLayout() override;

    void addDocked(QWidget* widget, Dock dock, int height = 0, QMargins margins = {});

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Entry {
        std::unique_ptr<QLayoutItem> item;
        Dock dock;
        int height;
        QMargins margins;
    };
    std::vector<Entry> entries_;
};

} // namespace wavelux
