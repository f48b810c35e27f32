/*
 * Builds the small title bar inside `parent` and returns pointers to its parts. The bar and the
 * close button's place follow parent's width at the time of the call, so parent must already have
 * its final width. The bar is made the window's drag handle, and the logo and title let mouse
 * presses pass through to it.
 */
#include "windows/small/SmallTitleBar.h"

#include "windows/common/BorderlessWindow.h"
#include "windows/common/StyleBook.h"

#include <QLabel>
#include <QPushButton>

namespace wavelux {

SmallTitleBar MakeSmallTitleBar(BorderlessWindow& window, QWidget* parent) {
    SmallTitleBar bar;
    bar.pantopbar = new QWidget(parent);
    Place(bar.pantopbar, "pantopbar", {0, 0, parent->width(), 25});
    bar.pantopbar->setAttribute(Qt::WA_StyledBackground);
    SetLook(bar.pantopbar, "smallTopBar");
    window.MakeDragHandle(bar.pantopbar);

    auto* logo = new QLabel(bar.pantopbar);
    Place(logo, "logo", {5, 4, 18, 18});
    logo->setPixmap(QPixmap(QStringLiteral(":/look/icons/logo-wx.svg"))
                        .scaled(18, 18, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The close button is 21 wide and 3 from the right edge; a width of 300 gives 276, and the
    // title box then spans 28 to 270.
    const int closeLeft = parent->width() - 21 - 3;
    bar.lTitle = new QLabel(bar.pantopbar);
    Place(bar.lTitle, "lTitle", {28, 3, closeLeft - 28 - 6, 19});
    bar.lTitle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar.lTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = bar.lTitle->font();
    font.setPixelSize(14);
    bar.lTitle->setFont(font);
    SetLook(bar.lTitle, "smallTitle");

    bar.Button1 = MakeButton(bar.pantopbar, "Button1", {closeLeft, 2, 21, 22}, "bCloseStyle1");
    return bar;
}

} // namespace wavelux
