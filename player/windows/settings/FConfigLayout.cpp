// The settings window's control tree: places, sizes and looks of its three
// pages. The texts come from the interface lines (ApplyConfigTexts).
#include "windows/common/FilterCombo.h"
#include "windows/common/StyleBook.h"
#include "windows/settings/ChooserBox.h"
#include "windows/settings/FConfig.h"
#include "windows/settings/TrackBar.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSvgRenderer>

namespace wavelux {

namespace {

// Most controls on the pages come from this helper or from those built on it. The widget is made a
// child of parent, so Qt deletes it with its parent. Place gets its object name and rectangle, and
// SetLook is called only when a look name is passed.
template <class Widget>
Widget* Make(QWidget* parent, const char* name, QRect place, const char* look = nullptr) {
    auto* widget = new Widget(parent);
    Place(widget, name, place);
    if (look)
        SetLook(widget, look);
    return widget;
}

// Plain text makes the interface lines show exactly as written, with no rich-text reading. The
// default alignment is left and vertically centred.
QLabel* MakeLabel(QWidget* parent, const char* name, QRect place,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = Make<QLabel>(parent, name, place);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    return label;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, QRect place) {
    // Each check box gets the shared "cfgCheck" look and the pointing-hand cursor.
    auto* box = Make<QCheckBox>(parent, name, place, "cfgCheck");
    // Keys stay with the window's hot keys, as on the buttons.
    box->setFocusPolicy(Qt::NoFocus);
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect place, const char* prompt) {
    // The prompt is read as Latin-1 and appears as grey placeholder text while the edit is empty.
    auto* edit = Make<QLineEdit>(parent, name, place, "cfgEdit");
    // Keyboard only once clicked: a window brought to the front leaves its
    // keys to the hot keys.
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setAlignment(Qt::AlignCenter);
    edit->setPlaceholderText(QString::fromLatin1(prompt));
    return edit;
}

// A separator one pixel high. For example, bgosnovline at (15, 132) with width 305 becomes a 305 ×
// 1 frame.
QFrame* MakeLine(QWidget* parent, const char* name, QPoint at, int width) {
    return Make<QFrame>(parent, name, QRect(at, QSize(width, 1)), "cfgLine");
}

// A picture drawn from its SVG at the label's size; it lets the mouse through.
QLabel* MakePicture(QWidget* parent, const char* name, QRect place, const char* svg) {
    auto* picture = Make<QLabel>(parent, name, place);
    // The pixmap is sized in device pixels, so an 18 × 18 label at ratio 2 gets 36 × 36. Setting
    // the ratio back on it makes the painter work in the label's logical units, so the SVG fills
    // the whole pixmap.
    QPixmap pixmap(place.size() * parent->devicePixelRatio());
    pixmap.setDevicePixelRatio(parent->devicePixelRatio());
    // A new QPixmap's contents are undefined, so it is cleared to transparent before the SVG is
    // drawn; any part the SVG leaves uncovered then shows the background behind the label.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QSvgRenderer(QString::fromLatin1(svg)).render(&painter, QRectF(QPointF(), place.size()));
    // Painting is finished before the pixmap is handed to the label.
    painter.end();
    picture->setPixmap(pixmap);
    // Clicks and drags on the picture go to the widget beneath it, for example the title bar under
    // smalLogoWx.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    return picture;
}

// The time edits: digits only, large centred figures.
QLineEdit* MakeTimeEdit(QWidget* parent, const char* name, QRect place) {
    // Time edits start at "00" and take the keyboard only when clicked.
    auto* edit = Make<QLineEdit>(parent, name, place, "cfgTimeEdit");
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setAlignment(Qt::AlignCenter);
    edit->setText(QStringLiteral("00"));
    // The pattern admits any run of digits, including none or more than two. Hour and minute
    // bounds are not checked here.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

QLabel* MakeDots(QWidget* parent, const char* name, QRect place) {
    auto* dots = MakeLabel(parent, name, place, Qt::AlignCenter);
    SetLook(dots, "cfgTimeDots");
    dots->setText(QStringLiteral(":"));
    return dots;
}

// A drop-down list; it leaves the keys to the window's hot keys, as the main
// window's lists do.
template <class Combo> Combo* MakeList(QWidget* parent, const char* name, QRect place) {
    // Combo is FilterCombo for the equaliser, language and timer-action lists, and ChooserBox for
    // the alarm station.
    auto* list = Make<Combo>(parent, name, place, "cfgCombo");
    list->setFocusPolicy(Qt::NoFocus);
    return list;
}

QRadioButton* MakeTab(QWidget* parent, const char* name, QRect place, QButtonGroup* group) {
    // The group is exclusive by default, so checking one tab unchecks the other two.
    auto* tab = Make<QRadioButton>(parent, name, place, "cfgTab");
    tab->setFocusPolicy(Qt::NoFocus);
    tab->setCursor(Qt::PointingHandCursor);
    group->addButton(tab);
    return tab;
}

// The x position of each band slider, indexed by band number, about 38 to 39 pixels apart. If this
// list had fewer entries than EqualizerBandCount, the trailing sliders would sit at x 0 without
// any compile error.
constexpr int kBandX[EqualizerBandCount] = {9, 47, 86, 125, 163, 202, 241, 279, 318, 357};

} // namespace

// The order matters. bgCfg is created first so that every later sibling is drawn above it. The
// three page widgets must exist before the Build…Page calls, because those calls read panOsnovnoe,
// panPalner and panAboutus.
void TConfig::BuildControls() {
    bgCfg = Make<QFrame>(this, "bgCfg", {1, 1, 552, 371}, "cfgBody");

    TopBarCfg = Make<QWidget>(this, "TopBarCfg", {1, 9, 550, 25}, "cfgTopBar");
    // A plain QWidget paints a style-sheet background only with this attribute set.
    TopBarCfg->setAttribute(Qt::WA_StyledBackground);
    bClose = MakeButton(TopBarCfg, "bClose", {525, 1, 21, 22}, "bCloseStyle1");
    smalLogoWx = MakePicture(TopBarCfg, "smalLogoWx", {6, 3, 18, 18}, ":/look/icons/logo-wx.svg");
    ltopTitle = MakeLabel(TopBarCfg, "ltopTitle", {374, 0, 149, 24}, Qt::AlignCenter);
    SetLook(ltopTitle, "cfgTitle");

    mygroup = new QButtonGroup(this);
    mygroup->setObjectName(QStringLiteral("mygroup"));
    // Each tab is 38 high and placed 37 below the one before it, so neighbouring tabs overlap by
    // one pixel.
    bOsnovCfg = MakeTab(this, "bOsnovCfg", {1, 117, 154, 38}, mygroup);
    bPalnerCfg = MakeTab(this, "bPalnerCfg", {1, 154, 154, 38}, mygroup);
    bAboutusCfg = MakeTab(this, "bAboutusCfg", {1, 191, 154, 38}, mygroup);
    // About is the tab checked at the start, matching the only page shown below.
    bAboutusCfg->setChecked(true);

    // Each entry pairs the address of a page member with its object name, so the loop both assigns
    // the member and names the widget. All three pages share one rectangle and start hidden.
    for (auto [page, name] :
         {std::pair{&panOsnovnoe, "panOsnovnoe"}, std::pair{&panPalner, "panPalner"},
          std::pair{&panAboutus, "panAboutus"}}) {
        *page = Make<QWidget>(this, name, {153, 44, 391, 320}, "cfgPage");
        (*page)->hide();
    }
    panAboutus->show();

    // Both timers are set to one tick per second here. Nothing here starts them.
    Timer1.setInterval(1000);
    Timer2.setInterval(1000);

    BuildGeneralPage();
    BuildSchedulerPage();
    BuildAboutPage();
}

void TConfig::BuildGeneralPage() {
    QWidget* page = panOsnovnoe;
    cbEqual = MakeCheck(page, "cbEqual", {8, 6, 193, 19});
    cbSettinggsequal = MakeList<FilterCombo>(page, "cbSettinggsequal", {201, 5, 177, 21});
    // Sliders are named eq1 to eq10, one above their zero-based "tag" (eq1 carries tag 0). Each
    // starts flat.
    for (int band = 0; band < EqualizerBandCount; ++band) {
        auto* bar =
            new TrackBar(Qt::Vertical, EqualizerSliderMinimum, EqualizerSliderMaximum, page);
        Place(bar, QStringLiteral("eq%1").arg(band + 1).toLatin1().constData(),
              {kBandX[band], 31, 20, 60});
        SetLook(bar, "cfgEqBar");
        // The top of the slider is its minimum: the loudest setting. The wheel
        // moves the knob the way it turns.
        bar->setInvertedAppearance(true);
        bar->setInvertedControls(true);
        bar->setProperty("tag", band);
        bar->SetValue(EqualizerSliderFlat);
        eq[size_t(band)] = bar;
    }
    lBuffer = MakeLabel(page, "lBuffer", {13, 94, 116, 17});
    lbuffsec = MakeLabel(page, "lbuffsec", {114, 95, 23, 17}, Qt::AlignRight | Qt::AlignVCenter);
    lsec = MakeLabel(page, "lsec", {144, 94, 29, 17});
    // The buffer slider spans 1 to 5. Its starting value is left to TrackBar.
    bufbar = new TrackBar(Qt::Horizontal, 1, 5, page);
    Place(bufbar, "bufbar", {175, 94, 196, 20});
    SetLook(bufbar, "cfgBufBar");
    ldir = MakeLabel(page, "ldir", {13, 115, 130, 17});
    lPath = MakeLabel(page, "lPath", {154, 114, 165, 17});
    lPath->setWordWrap(false);
    bselectdir = MakeButton(page, "bselectdir", {325, 113, 48, 22}, "cfgButtonBold");
    bselectdir->setText(QStringLiteral("..."));
    bgosnovline = MakeLine(page, "bgosnovline", {15, 132}, 305);
    chUpdate = MakeCheck(page, "chUpdate", {8, 135, 361, 19});
    // chUpdate and chRememberfilters start checked, and the other boxes unchecked, until something
    // else sets them.
    chUpdate->setChecked(true);
    SliceT = MakeCheck(page, "SliceT", {8, 156, 369, 19});
    chRememberchannel = MakeCheck(page, "chRememberchannel", {8, 177, 369, 19});
    chRememberfilters = MakeCheck(page, "chRememberfilters", {8, 198, 377, 19});
    chRememberfilters->setChecked(true);
    lLanguage = MakeLabel(page, "lLanguage", {31, 221, 145, 17});
    cbLanguage = MakeList<FilterCombo>(page, "cbLanguage", {159, 220, 219, 21});
    cbLanguage->setMaxVisibleItems(10);
    chProxy = MakeCheck(page, "chProxy", {8, 244, 145, 19});
    eIpAddres = MakeEdit(page, "eIpAddres", {139, 245, 171, 18}, "ip address");
    ePort = MakeEdit(page, "ePort", {314, 245, 64, 18}, "Port");
    eLogin = MakeEdit(page, "eLogin", {11, 267, 182, 18}, "login");
    ePass = MakeEdit(page, "ePass", {198, 267, 180, 18}, "password");
    ePass->setEchoMode(QLineEdit::Password);
    bApply = MakeButton(page, "bApply", {224, 291, 153, 22}, "cfgButton");
}

void TConfig::BuildSchedulerPage() {
    QWidget* page = panPalner;
    chBud = MakeCheck(page, "chBud", {8, 8, 120, 22});
    Rectangle1 = Make<QFrame>(page, "Rectangle1", {107, 36, 177, 41}, "cfgWhiteBox");
    // The time edits are children of the white box, so their rectangles are box-relative: lbHour's
    // x of 36 lands at 107 + 36 = 143 on the page.
    lbHour = MakeTimeEdit(Rectangle1, "lbHour", {36, 0, 51, 40});
    lbMinutes = MakeTimeEdit(Rectangle1, "lbMinutes", {94, 0, 51, 40});
    // The dots and the arrow buttons are page children created after Rectangle1, so they are drawn
    // on top of the box, inside its bounds.
    lbdots = MakeDots(page, "lbdots", {191, 35, 14, 37});
    bbupH = MakeButton(page, "bbupH", {119, 39, 22, 17}, "cfgArrowUp");
    bbdownH = MakeButton(page, "bbdownH", {119, 57, 22, 17}, "cfgArrowDown");
    bbupM = MakeButton(page, "bbupM", {252, 39, 22, 17}, "cfgArrowUp");
    bbdownM = MakeButton(page, "bbdownM", {252, 57, 22, 17}, "cfgArrowDown");
    lpradio = MakeLabel(page, "lpradio", {31, 93, 73, 17});
    cbbchannel = MakeList<ChooserBox>(page, "cbbchannel", {107, 90, 275, 22});
    // The label sits over cbbchannel, six pixels in from its left edge. Because mouse events pass
    // through the label, a click there opens the list beneath.
    lactioncommand = MakeLabel(page, "lactioncommand", {113, 90, 241, 21});
    lactioncommand->setWordWrap(false);
    lactioncommand->setAttribute(Qt::WA_TransparentForMouseEvents);
    bbstart = MakeButton(page, "bbstart", {213, 122, 169, 27}, "cfgButton");
    // Both start buttons are created with a "tag" property of 0.
    bbstart->setProperty("tag", 0);
    chTim = MakeCheck(page, "chTim", {8, 161, 120, 19});
    Rectangle2 = Make<QFrame>(page, "Rectangle2", {106, 186, 177, 41}, "cfgWhiteBox");
    // The countdown edits sit one pixel higher inside Rectangle2 than the alarm edits do in
    // Rectangle1.
    ltHour = MakeTimeEdit(Rectangle2, "ltHour", {35, -1, 51, 40});
    ltMinutes = MakeTimeEdit(Rectangle2, "ltMinutes", {94, -1, 51, 40});
    ltdots = MakeDots(page, "ltdots", {189, 184, 14, 37});
    tbupH = MakeButton(page, "tbupH", {117, 189, 22, 17}, "cfgArrowUp");
    tbdownH = MakeButton(page, "tbdownH", {117, 207, 22, 17}, "cfgArrowDown");
    tbupM = MakeButton(page, "tbupM", {251, 189, 22, 17}, "cfgArrowUp");
    tbdownM = MakeButton(page, "tbdownM", {251, 207, 22, 17}, "cfgArrowDown");
    ltAction = MakeLabel(page, "ltAction", {33, 241, 0, 17}, Qt::AlignRight | Qt::AlignVCenter);
    cbtaction = MakeList<FilterCombo>(page, "cbtaction", {106, 241, 278, 22});
    tbStart = MakeButton(page, "tbStart", {214, 275, 169, 28}, "cfgButton");
    tbStart->setProperty("tag", 0);
}

void TConfig::BuildAboutPage() {
    QWidget* page = panAboutus;
    bigLogoWx = MakePicture(page, "bigLogoWx", {19, 8, 142, 142}, ":/look/icons/logo-wx.svg");
    lAboutusTitle = MakeLabel(page, "lAboutusTitle", {125, 7, 262, 18}, Qt::AlignCenter);
    lAboutusTitle->setWordWrap(false);
    SetLook(lAboutusTitle, "cfgAboutTitle");
    bgfoncreate = Make<QFrame>(page, "bgfoncreate", {209, 32, 166, 41}, "cfgWhiteBox");
    // The version text lies over the left 96 pixels of the white box and is aligned to its right
    // edge.
    lVersion = MakeLabel(page, "lVersion", {209, 32, 96, 41}, Qt::AlignRight | Qt::AlignVCenter);
    bCreate = MakeButton(page, "bCreate", {212, 82, 86, 23}, "cfgButton");
    lyouradio = MakeLabel(page, "lyouradio", {301, 84, 88, 17});
    bHelp = MakeButton(page, "bHelp", {358, 138, 16, 14}, "cfgHelp");
    bgline = MakeLine(page, "bgline", {19, 155}, 358);
    bWxsite = MakeButton(page, "bWxsite", {19, 158, 222, 17}, "cfgSiteLink");
    // As wide as the separator above it: the box was measured for a narrower
    // font; where that is not enough, its font is fitted (ApplyLanguage).
    lOpisanie = MakeLabel(page, "lOpisanie", {19, 175, 358, 48}, Qt::AlignLeft | Qt::AlignTop);
    lOpisanie->setWordWrap(true);
    SetLook(lOpisanie, "cfgDescription");
    bIos = MakeButton(page, "bIos", {136, 231, 122, 34}, "cfgButton");
    bAndroid = MakeButton(page, "bAndroid", {261, 231, 122, 34}, "cfgButton");
    // The label ends at 32 + 257 = 289 and is right-aligned, so its text finishes three pixels
    // before bVk at 292. The three social buttons follow 27 pixels apart.
    lwisoc = MakeLabel(page, "lwisoc", {32, 285, 257, 19}, Qt::AlignRight | Qt::AlignVCenter);
    lwisoc->setWordWrap(false);
    bVk = MakeButton(page, "bVk", {292, 283, 21, 21}, "cfgVk");
    bFaceBook = MakeButton(page, "bFaceBook", {319, 283, 21, 21}, "cfgFacebook");
    bTwiter = MakeButton(page, "bTwiter", {346, 283, 21, 21}, "cfgTwitter");
}

} // namespace wavelux
