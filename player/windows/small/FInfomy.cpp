/*
 * Shows a station description under its logo in a small stay-on-top window. Fill sets the text and
 * logo and sizes the label to the wrapped text. popup then grows the background, the content panel
 * and the window from that label height and places the window beside the main window. Fill must
 * run before popup for the sizes to match the new text; the constructor runs it once with an empty
 * text so the label starts one line tall.
 */
#include "windows/small/FInfomy.h"

#include "logic/InterfaceTexts.h"
#include "logic/Rounding.h"
#include "windows/Forms.h"
#include "windows/common/StyleBook.h"
#include "windows/main/FMain.h"
#include "windows/small/RoundedPanel.h"
#include "windows/small/SmallTitleBar.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>

namespace wavelux {

namespace {

constexpr int kBgWidth = 342;
constexpr int kContentMargin = 4;
constexpr int kBandHeight = 56;
constexpr int kNameMargin = 20;
constexpr int kOneLineHeight = 19; // the label's height for one line of text
constexpr int kBgExtra = 95;       // title bar, logo band and margins around the label

} // namespace

TInfomy::TInfomy()
    : BorderlessWindow("Infomy", nullptr, Qt::Tool | Qt::WindowStaysOnTopHint) {
    Forms::Infomy = this;
    resize(344, 132);
    bg = new RoundedPanel(
        this, "bg", {QColor(0xB4, 0xB4, 0xB4), QColor(0xFF, 0xFF, 0xFF), QColor(0x9C, 0x9C, 0x9C)});
    bg->setGeometry(1, 0, kBgWidth, 122);
    const SmallTitleBar bar = MakeSmallTitleBar(*this, bg);
    pantopbar = bar.pantopbar;
    lTitle = bar.lTitle;
    Button1 = bar.Button1;
    connect(Button1, &QPushButton::clicked, this, &TInfomy::Button1Click);

    panContent = new QWidget(bg);
    Place(panContent, "panContent",
          {kContentMargin, 25 + kContentMargin, kBgWidth - 2 * kContentMargin,
           122 - 25 - 2 * kContentMargin});
    bglogo = new QWidget(panContent);
    Place(bglogo, "bglogo", {0, 0, panContent->width(), kBandHeight});
    infologo = new QLabel(bglogo);
    // The 50-pixel logo is centred in the band: with a content width of 334, it sits at x = 142, y
    // = 3.
    Place(infologo, "infologo", {(panContent->width() - 50) / 2, (kBandHeight - 50) / 2, 50, 50});
    infologo->setScaledContents(true);
    lname = new QLabel(panContent);
    lname->setObjectName(QStringLiteral("lname"));
    lname->setTextFormat(Qt::PlainText);
    lname->setWordWrap(true);
    lname->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont font = lname->font();
    font.setPixelSize(14);
    lname->setFont(font);
    SetLook(lname, "infoText");
    Fill(QString(), QImage());
}

void TInfomy::Fill(const QString& desc, const QImage& picture) {
    lname->setText(desc);
    infologo->setPixmap(QPixmap::fromImage(picture));
    // 334 − 2 × 20 = 294 pixels is the wrapping width.
    const int width = panContent->width() - 2 * kNameMargin;
    const QFontMetrics metrics(lname->font());
    // The very tall rectangle leaves wrapping free of height limits, and the max keeps at least
    // one line for an empty text.
    const int textHeight = std::max(
        metrics.height(),
        metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap | Qt::AlignHCenter, desc)
            .height());
    // Adds the gap between kOneLineHeight and the font's line height: with 17-pixel lines, three
    // lines (51) give a label 53 tall.
    lname->setGeometry(kNameMargin, kBandHeight, width,
                       textHeight + kOneLineHeight - metrics.height());
}

void TInfomy::popup() {
    const TMain& main = *Forms::Main;
    // For a 19-pixel label the background is 114 tall, the content panel 81 and the window 124.
    const int bgHeight = int(RoundHalfEven(lname->height() + kBgExtra));
    bg->resize(kBgWidth, bgHeight);
    panContent->resize(panContent->width(), bgHeight - 25 - 2 * kContentMargin);
    resize(width(), int(RoundHalfEven(bgHeight + 10)));
    // The window sits 20 pixels right of the main window and at half the main window's height less
    // 150: 75 down for a main window 450 tall.
    move(main.x() + 20, main.y() + int(RoundHalfEven(main.height() / 2.0 - 150)));
    show();
    raise();
}

void TInfomy::Button1Click() {
    close();
}

void TInfomy::SetTexts() {
    lTitle->setText(GetLangLine(41));
}

} // namespace wavelux
