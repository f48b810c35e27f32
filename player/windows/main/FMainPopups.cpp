// The main window's right-button releases that open the context popups: the
// catalogue and favourite rows, the user-station rows, the title and the logo.
#include "logic/InterfaceTexts.h"
#include "windows/Forms.h"
#include "windows/main/FMain.h"
#include "windows/main/PaintedShapes.h"
#include "windows/main/StationListBox.h"
#include "windows/main/TitleStrip.h"
#include "windows/popups/FMenuchan.h"
#include "windows/popups/FMenumy.h"
#include "windows/popups/FMenutitle.h"
#include "windows/popups/Fmenuadd.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <functional>

namespace wavelux {

namespace {

// Hands the mouse-button releases on the widgets it watches to `handler`.
class MouseUpFilter : public QObject {
public:
    // The filter is parented to `parent`, so it lives as long as that object does; `handler` is
    // called once for each watched release.
    MouseUpFilter(QObject* parent, std::function<void(Qt::MouseButton)> handler)
        : QObject(parent)
        , handler_(std::move(handler)) {}

    // One filter may watch several widgets, and a release on any of them reaches the same handler.
    void Watch(std::initializer_list<QWidget*> widgets) {
        for (QWidget* widget : widgets)
            widget->installEventFilter(this);
    }

protected:
    // Every event other than a button release passes through untouched, because false is returned.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        // The cast holds because a MouseButtonRelease event is always a QMouseEvent.
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        handler_(button);
        // A right release is taken here, so that a watched parent sees it once;
        // the others go on (they end a drag of the window).
        return button == Qt::RightButton;
    }

private:
    std::function<void(Qt::MouseButton)> handler_;
};

} // namespace

// Wires every popup trigger of the main window, then connects the recording controls as part of
// the same setup pass.
void TMain::ConnectPopups() {
    connect(
        lChannel, &StationListBox::BackgroundMouseUp, this,
        [this](int row, Qt::MouseButton button, QPoint) { chanMouseup(lChannel, row, button); });
    // The favourites list holds both favourite catalogue rows and user-station rows.
    // FindItemParent with FChannels decides which popup a row gets: a non-negative index sends it
    // to the station popup, and any other row goes to myMouseup, which does its own lookup.
    connect(lIzbChannel, &StationListBox::BackgroundMouseUp, this,
            [this](int row, Qt::MouseButton button, QPoint) {
                if (FindItemParent(lIzbChannel, row, RowClass::FChannels) >= 0)
                    chanMouseup(lIzbChannel, row, button);
                else
                    myMouseup(row, button);
            });
    // Both filters are parented to the window, so they are never deleted separately. A right
    // release on any of the five title-bar widgets opens the title popup.
    auto* title = new MouseUpFilter(this, [this](Qt::MouseButton b) { TitleMouseUp(b); });
    title->Watch({bgtitlebar, Titles, Rectangle1, Rectangle2, angle});
    auto* logo = new MouseUpFilter(this, [this](Qt::MouseButton b) { LogoMouseUp(b); });
    logo->Watch({Logo});
    ConnectRecording();
}

// Only a right release opens the popup. A negative index means the row is not a station row, and
// then nothing happens.
void TMain::chanMouseup(const StationListBox* list, int row, Qt::MouseButton button) {
    if (button != Qt::RightButton)
        return;
    const int index = FindItemParent(list, row, RowClass::FChannels);
    if (index < 0)
        return;
    Tmenuchan& popup = *Forms::menuchan;
    // In lChannel the index itself is the station id. In the favourites list the index points into
    // c_channelsizb, and the popup is given that entry's data.id instead. The row is selected
    // before PopUp, so the popup opens over a selected row.
    if (list == lChannel) {
        popup.CurrentChannel = qint32(index);
        DoClick(row);
    } else {
        popup.CurrentChannel = c_channelsizb[size_t(index)].data.id;
        DoClick2(row);
    }
    popup.PopUp();
}

// The index found among the user-station rows becomes CurrentMyChannel, and the row is selected
// before the popup shows.
void TMain::myMouseup(int row, Qt::MouseButton button) {
    if (button != Qt::RightButton)
        return;
    const int index = FindItemParent(lIzbChannel, row, RowClass::MyChannels);
    if (index < 0)
        return;
    Forms::Menumy->CurrentMyChannel = qint32(index);
    DoClickizb(row);
    Forms::Menumy->PopUp();
}

void TMain::TitleMouseUp(Qt::MouseButton button) {
    if (button == Qt::RightButton)
        Forms::Menutitle->PopUp();
}

// Acts only on a right release, and only while the active row is a catalogue row, because the
// favourite flag is read from c_channels at ActiveChannel.id. That flag picks the text line (2
// when the station is a favourite, 1 otherwise) and the widths: a favourite gives a button of 228
// and a frame of 238, any other station 158 and 168. The frame is kept 10 wider than the button
// either way.
void TMain::LogoMouseUp(Qt::MouseButton button) {
    if (button != Qt::RightButton || !ActiveIsCatalogueRow())
        return;
    TMenuadd& popup = *Forms::Menuadd;
    // The remove text is the longer one.
    const bool favourite = c_channels[size_t(ActiveChannel.id)].data.izbcheck;
    popup.AddIzbst->setText(GetLangLine(favourite ? 2 : 1));
    popup.AddIzbst->resize(favourite ? 228 : 158, popup.AddIzbst->height());
    popup.Rectangle1->resize(favourite ? 238 : 168, popup.Rectangle1->height());
    popup.PopUp();
}

} // namespace wavelux
