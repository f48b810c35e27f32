/*
 * Builds the share strip and reacts to its buttons. The constructor registers the window in
 * Forms::Socsety and paints its body with a RoundedPanel whose bottom is open and unstroked. It
 * then creates one button per kShareButtons row and stores each in the member that row names. A
 * click goes to ShareClick, which finds the row whose member holds the pressed button and opens
 * that service's share address from the configuration. FormShow reads Forms::Main's position and
 * its obZakr tag, so the main window must exist before it is called.
 */
#include "windows/small/FSocsety.h"

#include "logic/InterfaceTexts.h"
#include "logic/links/ShareLinks.h"
#include "platform/Configuration.h"
#include "platform/UrlOpener.h"
#include "windows/Forms.h"
#include "windows/common/StyleBook.h"
#include "windows/main/FMain.h"
#include "windows/small/RoundedPanel.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace wavelux {

namespace {

// One share button: the TSocsety member that receives it, its object name, its left edge inside
// bg, its icon file's base name, and the service and configuration key that ShareClick passes to
// ShareLinkAddress.
struct ShareButton {
    QPushButton* TSocsety::*button;
    const char* name;
    int x;
    const char* icon;
    ShareService service;
    ConfigKey base;
};

// Both the constructor and ShareClick walk this table. The x values step by 27 or 28, so the last
// 23-wide button ends at 167, left of the divider at 173.
const ShareButton kShareButtons[] = {
    {&TSocsety::bFacebook, "bFacebook", 5, "facebook", ShareService::Facebook,
     ConfigKey::LinkShareFacebook},
    {&TSocsety::bGoogle, "bGoogle", 32, "share-google", ShareService::Google,
     ConfigKey::LinkShareGoogle},
    {&TSocsety::bVk, "bVk", 60, "vk", ShareService::Vk, ConfigKey::LinkShareVk},
    {&TSocsety::bOdk, "bOdk", 88, "share-ok", ShareService::Odnoklassniki,
     ConfigKey::LinkShareOdnoklassniki},
    {&TSocsety::bTwiter, "bTwiter", 116, "twitter", ShareService::Twitter,
     ConfigKey::LinkShareTwitter},
    {&TSocsety::bMail, "bMail", 144, "share-mail", ShareService::Mail, ConfigKey::LinkShareMail},
};

// The body's offset in the strip's window: the strip's bottom is the body's.
constexpr QPoint kBodyOffset(3, 2);
// Horizontal distance from the main window's left edge to the strip's left edge, used by PlaceFor.
constexpr int kMainLeftOffset = 25;

} // namespace

TSocsety::TSocsety()
    : BorderlessWindow("Socsety", nullptr, Qt::Tool) {
    Forms::Socsety = this;
    resize(335, 33);
    RoundedPanel::Look look;
    look.border = QColor(0xB5, 0xB5, 0xB5);
    look.roundBottom = false;
    look.strokeBottom = false;
    bg = new RoundedPanel(this, "bg", look);
    // The 335x33 window less kBodyOffset: 3 + 329 leaves 3 on the right, and 2 + 31 reaches the
    // bottom exactly, so the open bottom edge lies on the window's lower edge.
    bg->setGeometry(QRect(kBodyOffset, QSize(329, 31)));
    for (const ShareButton& share : kShareButtons) {
        QPushButton* button = MakeButton(bg, share.name, {share.x, 4, 23, 23}, "shareButton");
        button->setIcon(
            QIcon(QStringLiteral(":/look/icons/%1.svg").arg(QLatin1String(share.icon))));
        button->setIconSize(QSize(21, 21));
        // The lambda captures the button so ShareClick can match it by pointer against the table.
        connect(button, &QPushButton::clicked, this, [this, button] { ShareClick(button); });
        // Writes through the pointer-to-member; the first row, for example, fills bFacebook.
        this->*share.button = button;
    }
    bgline = new QFrame(bg);
    Place(bgline, "bgline", {173, 6, 1, 20});
    SetLook(bgline, "shareLine");
    lTitle = new QLabel(bg);
    // As far as the close button: the title's box was measured for a narrower font.
    Place(lTitle, "lTitle", {177, 6, 122, 20});
    SetLook(lTitle, "shareTitle");
    bClose = MakeButton(bg, "bClose", {301, 6, 20, 20}, "bCloseStyle1");
    connect(bClose, &QPushButton::clicked, this, &TSocsety::bCloseClick);
}

void TSocsety::ShareClick(QAbstractButton* button) {
    const Configuration& settings = Configuration::Current();
    // A linear search over the six rows; a button found in no row opens nothing. The page address
    // comes from LinkSharePage, and the service's base from the row's key.
    for (const ShareButton& share : kShareButtons)
        if (this->*share.button == button)
            CurrentUrlOpener().OpenWebAddress(ShareLinkAddress(
                share.service, settings.Text(share.base), settings.Text(ConfigKey::LinkSharePage)));
}

void TSocsety::bCloseClick() {
    close();
    // Closing also unchecks the main window's obSocseti and sets its tag back to 0, so the toggle
    // follows the strip; this is skipped while Forms::Main is null.
    if (TMain* main = Forms::Main) {
        main->obSocseti->setChecked(false);
        main->obSocseti->setProperty("tag", 0);
    }
}

void TSocsety::SetTexts() {
    lTitle->setText(GetLangLine(42));
}

QPoint TSocsety::PlaceFor(QPoint mainTopLeft) const {
    // Example: with the main window at (400, 300) and the strip 33 high, the result is (425, 267),
    // so the strip's bottom meets the main window's top.
    return {mainTopLeft.x() + kMainLeftOffset, mainTopLeft.y() - height()};
}

void TSocsety::FormShow() {
    const TMain& main = *Forms::Main;
    // The strip is made topmost exactly when obZakr's tag is 0.
    const bool topmost = main.obZakr->property("tag").toInt() == 0;
    // Changing the stacking of a shown window re-creates it: only while hidden.
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) != topmost) {
        hide();
        setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    }
    // The move comes after any flag change, because setWindowFlag hides the window.
    move(PlaceFor(main.pos()));
    show();
}

} // namespace wavelux
