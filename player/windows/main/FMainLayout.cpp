// The main window's control tree, in drawing order (later siblings on top).
#include "windows/common/CachedButton.h"
#include "windows/common/FilterCombo.h"
#include "windows/common/StyleBook.h"
#include "windows/main/DockLayout.h"
#include "windows/main/FMain.h"
#include "windows/main/PaintedShapes.h"
#include "windows/main/SpectrumBars.h"
#include "windows/main/StationListBox.h"
#include "windows/main/TitleStrip.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

namespace wavelux {

namespace {

// Without WA_StyledBackground a plain QWidget does not paint a style-sheet background. A null
// look, as for Image2, sets none.
QWidget* MakePanel(QWidget* parent, const char* name, const char* look) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setAttribute(Qt::WA_StyledBackground);
    if (look)
        SetLook(panel, look);
    return panel;
}

// A null resource leaves the label empty. With scaled set, the picture stretches to fill the
// geometry, as Logo does.
QLabel* MakePicture(QWidget* parent, const char* name, QRect geometry, const char* resource,
                    bool scaled = false) {
    auto* label = new QLabel(parent);
    Place(label, name, geometry);
    if (resource)
        label->setPixmap(QPixmap(QString::fromLatin1(resource)));
    label->setScaledContents(scaled);
    return label;
}

// NoFocus keeps a click from taking the keyboard away from the window's hot keys. The popup list
// gets its own look name through the "look" property of its view.
FilterCombo* MakeCombo(QWidget* parent, const char* name, QRect geometry, const char* look,
                       const char* listLook) {
    auto* combo = new FilterCombo(parent);
    Place(combo, name, geometry);
    combo->setFocusPolicy(Qt::NoFocus);
    combo->setCursor(Qt::PointingHandCursor);
    SetLook(combo, look);
    combo->view()->setProperty("look", QString::fromLatin1(listLook));
    return combo;
}

// Rows may differ in height, so item sizes are not uniform and scrolling goes by pixel. The
// viewport does not fill its background, so the panel's background shows through.
StationListBox* MakeList(QWidget* parent, const char* name) {
    auto* list = new StationListBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setUniformItemSizes(false);
    list->viewport()->setAutoFillBackground(false);
    SetLook(list, "lChannelStyle1");
    return list;
}

} // namespace

// Children of bg_ are created in drawing order, so the panels must exist before anything is docked
// or built inside them.
void TMain::BuildControls() {
    bg_ = new MainBackground(this);
    bg_->setObjectName(QStringLiteral("bg"));
    auto* dock = new DockLayout(bg_);

    bgTop = MakePanel(bg_, "bgTop", "bgTopStyle1");
    barpanel = MakePanel(bg_, "barpanel", "barpanelStyle1");
    panFilters = MakePanel(bg_, "panFilters", "panFiltersStyle1");
    Image2 = MakePanel(bg_, "Image2", nullptr);
    Image2->setCursor(Qt::SizeVerCursor);
    panChannel = MakePanel(bg_, "panChannel", "panSerchStyle1");
    panSerch = MakePanel(bg_, "panSerch", "panSerchStyle1");
    panIzb = MakePanel(bg_, "panIzb", "panSerchStyle1");

    using Dock = DockLayout::Dock;
    // The Top docks stack in the order they are added: bgTop 25, barpanel 66, panFilters 22, then
    // panSerch 26. Image2 takes 4 pixels at the bottom.
    dock->addDocked(bgTop, Dock::Top, 25, QMargins(1, 1, 1, 0));
    dock->addDocked(barpanel, Dock::Top, 66, QMargins(1, 0, 1, 0));
    dock->addDocked(panFilters, Dock::Top, 22);
    dock->addDocked(panSerch, Dock::Top, 26);
    dock->addDocked(Image2, Dock::Bottom, 4);
    // panChannel and panIzb both take the client area, and only one of them is visible at a time.
    dock->addDocked(panChannel, Dock::Client, 0, QMargins(1, 0, 1, 0));
    dock->addDocked(panIzb, Dock::Client, 0, QMargins(1, 0, 1, 0));
    // The window opens on the filters and the station list. obFavoritesClick flips to panIzb.
    panSerch->hide();
    panIzb->hide();

    // The builders parent into the panels made above, so they must run after them.
    BuildTitleBar();
    BuildPlayerBar();
    BuildListsArea();
}

void TMain::BuildTitleBar() {
    // The window buttons run right to left, 23 pixels apart: obClose at 335, obMin at 312,
    // obMinimiz at 289, obSocseti at 266, and obZakr at 244.
    obClose = MakeButton(bgTop, "obClose", {335, 2, 19, 19}, "Close1Style1");
    obMin = MakeButton(bgTop, "obMin", {312, 2, 19, 19}, "obMinStyle1");
    obMinimiz = MakeButton(bgTop, "obMinimiz", {289, 2, 19, 19}, "obMinimizStyle1");
    obZakr = MakeButton(bgTop, "obZakr", {244, 2, 19, 19}, "obZakrStyle1", true);
    obSocseti = MakeButton(bgTop, "obSocseti", {266, 2, 19, 19}, "obSocsetiStyle1", true);
    obCfg = MakeButton(bgTop, "obCfg", {8, 3, 17, 18}, "obCfgStyle1", true);
    obDir = MakeButton(bgTop, "obDir", {34, 4, 16, 15}, "obDirStyle1");
    obTimer = MakeButton(bgTop, "obTimer", {60, 3, 17, 17}, "obTimerStyle1", true);
    obSerch = MakeButton(bgTop, "obSerch", {86, 3, 17, 17}, "obSerchStyle1", true);
    obUpdate = MakeButton(bgTop, "obUpdate", {113, 3, 19, 17}, "obUpdateStyle1");
    // Each of the five buttons made with the trailing true argument, and obUpdate, starts with
    // "tag" 0.
    for (auto* toggle : {obZakr, obSocseti, obCfg, obTimer, obSerch})
        toggle->setProperty("tag", 0);
    obUpdate->setProperty("tag", 0);
}

void TMain::BuildPlayerBar() {
    obPlayPause = MakeButton(barpanel, "obPlayPause", {6, 4, 55, 55}, "obPlayStyle1", true);
    obStop = MakeButton(barpanel, "obStop", {68, 24, 26, 26}, "obStopStyle1");
    obRecon = MakeButton(barpanel, "obRecon", {101, 24, 26, 26}, "obReconStyle1");

    // The marquee strip is 218 pixels wide at x 65, between the stop and reconnect buttons and the
    // quality list.
    bgtitlebar = MakePanel(barpanel, "bgtitlebar", "bgtitlebarStyle1");
    bgtitlebar->setGeometry(65, 1, 218, 20);
    Titles = new TitleStrip(bgtitlebar);
    Place(Titles, "Titles", {0, 1, 218, 18});
    // This is the left fade over the first 50 pixels: solid white up to 0.36, that is 18 pixels,
    // then fading to almost fully transparent.
    Rectangle1 = new GradientRect(bgtitlebar, {{0, QColor(255, 255, 255)},
                                               {0.36, QColor(255, 255, 255)},
                                               {1, QColor::fromRgba(0x02FFFFFF)}});
    Place(Rectangle1, "Rectangle1", {0, 1, 50, 18});
    // The right fade covers the last 75 pixels, from x 143. It is almost transparent at its left
    // edge and solid white from 0.91, that is about 68 pixels in.
    Rectangle2 = new GradientRect(bgtitlebar,
                                  {{0, QColor::fromRgba(0x02FFFFFF)},
                                   {0.91, QColor(255, 255, 255)},
                                   {1, QColor(255, 255, 255)}},
                                  QColor::fromRgba(0xFFCDCDCD));
    Place(Rectangle2, "Rectangle2", {218 - 75, 1, 75, 18});
    Titles->SetCovers({Rectangle1, Rectangle2});
    // It lies over the marquee: every step repaints it.
    youtube =
        SetUpButton(new CachedButton(bgtitlebar), "youtube", {195, 2, 16, 15}, "youtubeStyle1");
    recmig = MakePicture(bgtitlebar, "recmig", {1, 1, 18, 18}, ":/look/icons/recmig.svg");
    // Clicks go through the picture to the widgets under it, and it starts hidden.
    recmig->setAttribute(Qt::WA_TransparentForMouseEvents);
    recmig->hide();

    // obRec shares obRecon's place and starts hidden. The Ctrl+R hot key clicks whichever of the
    // two is showing.
    obFavorites = MakeButton(barpanel, "obFavorites", {133, 24, 26, 26}, "obFavoritesStyle1", true);
    obRec = MakeButton(barpanel, "obRec", {101, 24, 26, 26}, "obRecStyle1");
    obRec->hide();
    // playchan and playmychan replace this picture with the station's own.
    Logo = MakePicture(barpanel, "Logo", {164, 22, 30, 30}, ":/look/icons/logo-default.svg", true);
    // Image1 uses the same rectangle and is created later, so the spectrum bars are drawn over
    // this background.
    bgEqual = MakePicture(barpanel, "bgEqual", {194, 23, 165, 29}, ":/look/icons/spectrum-bg.svg");

    // The bar shows the volume under the slider. volbarClick and FormKeyDown copy volbar's value
    // into it.
    volslide = new QProgressBar(barpanel);
    Place(volslide, "volslide", {66, 54, 269, 11});
    volslide->setRange(0, 100);
    volslide->setValue(100);
    volslide->setTextVisible(false);
    SetLook(volslide, "volslideStyle1");
    tringl = MakePicture(barpanel, "tringl", {52, 54, 14, 11}, ":/look/icons/tringl.svg");
    // The two share one place. obvol is the one shown while muted, since clicking obvoloff mutes
    // and shows obvol. It is hidden at start.
    obvol = MakeButton(barpanel, "obvol", {340, 55, 11, 9}, "obvoloffStyle1");
    obvol->hide();
    obvoloff = MakeButton(barpanel, "obvoloff", {340, 55, 11, 9}, "obvolStyle1");

    // The list covers x 286 to 352. hitqulity, created later at the same x, is drawn over its left
    // part.
    cbQuality =
        MakeCombo(barpanel, "cbQuality", {286, 1, 67, 21}, "cbQualityStyle1", "lbqualityStyle1");
    cbQuality->setMaxVisibleItems(4);

    volbar = new QSlider(Qt::Horizontal, barpanel);
    Place(volbar, "volbar", {59, 54, 279, 20});
    volbar->setRange(0, 100);
    volbar->setValue(100);
    volbar->setFocusPolicy(Qt::NoFocus);
    volbar->setCursor(Qt::PointingHandCursor);
    SetLook(volbar, "volbarStyle1");

    // The y of -1 puts one pixel above the bar's top edge.
    angle = MakePanel(barpanel, "angle", "angleStyle1");
    angle->setGeometry(51, -1, 15, 24);
    Image1 = new SpectrumBars(barpanel);
    Place(Image1, "Image1", {194, 23, 165, 29});
    hitqulity = MakeButton(barpanel, "hitqulity", {286, 0, 22, 22}, "hitqulityStyle1");
    // Clears the cursor set on this button, so it shows its parent's.
    hitqulity->unsetCursor();
}

void TMain::BuildListsArea() {
    // The three filter lists tile the panel, one pixel apart: 6 to 116, 118 to 245, and 247 to
    // 352.
    cbZhanr = MakeCombo(panFilters, "cbZhanr", {6, 1, 111, 19}, "cbZhanrStyle1", "cbliststStyle1");
    cbCountry =
        MakeCombo(panFilters, "cbCountry", {118, 1, 128, 19}, "cbZhanrStyle1", "cbliststStyle1");
    cbType = MakeCombo(panFilters, "cbType", {247, 1, 106, 19}, "cbZhanrStyle1",
                       "cbstylenoscrollStyle1");

    using Dock = DockLayout::Dock;
    lChannel = MakeList(panChannel, "lChannel");
    (new DockLayout(panChannel))->addDocked(lChannel, Dock::Client, 0, QMargins(5, 0, 6, 5));

    // The two boxes are alike and lie at the same place. obFavoritesClick shows one and hides the
    // other.
    for (auto** edit : {&Edit1, &Edit2}) {
        *edit = new QLineEdit(panSerch);
        SetLook(*edit, "Edit2Style1");
        (*edit)->setGeometry(7, 2, 346, 22);
        (*edit)->setPlaceholderText(QStringLiteral("Найти"));
    }
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->hide();

    lIzbChannel = MakeList(panIzb, "lIzbChannel");
    Panel1 = MakePanel(panIzb, "Panel1", "Panel1Style1");
    auto* izbDock = new DockLayout(panIzb);
    // Panel1 takes a 28-pixel strip at the bottom of panIzb, and the favourites list takes the
    // rest.
    izbDock->addDocked(Panel1, Dock::Bottom, 28, QMargins(5, 0, 6, 0));
    izbDock->addDocked(lIzbChannel, Dock::Client, 0, QMargins(5, 0, 6, 0));
    // The buttons for the user's own stations, spaced about 36 pixels apart.
    addmychannel = MakeButton(Panel1, "addmychannel", {126, 3, 21, 21}, "addmychannelStyle1");
    editmychannel = MakeButton(Panel1, "editmychannel", {162, 3, 21, 21}, "editmychannelStyle1");
    delchan = MakeButton(Panel1, "delchan", {199, 3, 21, 21}, "delchanStyle1");
}

} // namespace wavelux
