/*
 * Builds and runs the add/edit dialog for user stations. The constructor lays out fixed geometry
 * and registers the dialog as Forms::AddEdit. PrepareAdd or PrepareEdit then chooses the mode
 * through bAdd's tag and fills the fields. bAddClick checks the name and the address, builds an
 * AddEditRequest from the tag, EditedChannel, OldLogoPath and the picture, and hands it to the
 * submit handler. The handler's answer decides whether the dialog closes. LogoPicker holds the
 * picture and asks the chooser for a new one when clicked; SetPicture keeps it and the hint text
 * in step.
 */
#include "windows/small/FAddEdit.h"

#include "logic/InterfaceTexts.h"
#include "windows/Forms.h"
#include "windows/common/StyleBook.h"
#include "windows/main/FMain.h"

#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace wavelux {

namespace {

// Interface line numbers; in edit mode, LineEdit serves as both the button text and the title (see
// SetMode).
constexpr int LineAddTitle = 13;
constexpr int LineName = 14;
constexpr int LineUrl = 15;
constexpr int LineLogo = 16;
constexpr int LineAdd = 17;
constexpr int LineCancel = 18;
constexpr int LineEdit = 59;

// Plain text format keeps station names from being read as rich text.
QLabel* MakeLabel(QWidget* parent, const char* name, QRect geometry, int pixelSize,
                  const char* color, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = new QLabel(parent);
    Place(label, name, geometry);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    // The style book sets a font size for every widget; a widget's own sheet wins.
    label->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px;").arg(QLatin1String(color)).arg(pixelSize));
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect geometry) {
    auto* edit = new QLineEdit(parent);
    Place(edit, name, geometry);
    SetLook(edit, "editstylemodal");
    return edit;
}

// The button's own sheet sets its font size over the style book's size, as in MakeLabel.
QPushButton* MakeModalButton(QWidget* parent, const char* name, QRect geometry) {
    QPushButton* button = MakeButton(parent, name, geometry, "bstylemodal");
    button->setStyleSheet(QStringLiteral("font-size: 16px;"));
    return button;
}

// The name filter of the picture chooser: every format the reader knows.
QString PictureFilter() {
    // With formats png and jpg, for example, the filter becomes "*.png *.jpg".
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    return patterns.join(u' ');
}

} // namespace

void LogoPicker::setPicture(QImage picture) {
    picture_ = std::move(picture);
    update();
}

void LogoPicker::paintEvent(QPaintEvent*) {
    // With no picture nothing is drawn here, leaving the grey square and hint text beneath
    // visible.
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture keeps its aspect ratio and is centred: a 200 by 100 picture in the 53 by 53
    // square becomes 53 by 26 and sits 13 pixels down.
    const QSize fitted = picture_.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                       fitted);
    painter.drawImage(target, picture_);
}

void LogoPicker::mouseReleaseEvent(QMouseEvent* event) {
    // A release counts only inside the widget, so pressing and then dragging off it cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

TAddEdit::TAddEdit()
    : BorderlessWindow("AddEdit", nullptr, Qt::WindowStaysOnTopHint) {
    Forms::AddEdit = this;
    // Application modality blocks the other windows while this stay-on-top dialog is shown.
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(344, 184);

    pantopbar = new QWidget(this);
    Place(pantopbar, "pantopbar", QRect(0, 0, 344, 25));
    pantopbar->setAttribute(Qt::WA_StyledBackground);
    SetLook(pantopbar, "topmodalbar");
    MakeDragHandle(pantopbar);
    smalLogoWx = new QLabel(pantopbar);
    Place(smalLogoWx, "smalLogoWx", QRect(6, 3, 18, 18));
    smalLogoWx->setPixmap(QIcon(QStringLiteral(":/look/icons/logo-default.svg")).pixmap(18, 18));
    lTitle = MakeLabel(pantopbar, "lTitle", QRect(162, 4, 144, 17), 14, "#efefef",
                       Qt::AlignRight | Qt::AlignVCenter);
    Button1 = MakeButton(pantopbar, "Button1", QRect(314, 1, 21, 22), "bCloseStyle1");

    panContent = new QWidget(this);
    Place(panContent, "panContent", QRect(4, 29, 336, 151));
    panContent->setAttribute(Qt::WA_StyledBackground);
    SetLook(panContent, "modalpanel");
    bglogo = new QWidget(panContent);
    Place(bglogo, "bglogo", QRect(8, 8, 53, 53));
    bglogo->setAttribute(Qt::WA_StyledBackground);
    bglogo->setStyleSheet(QStringLiteral("background: #a5a5a5;"));
    // bglogo, llogotext and blogo share one square and stack in creation order: the grey
    // background, the hint text, then the picker on top.
    llogotext =
        MakeLabel(panContent, "llogotext", QRect(8, 8, 53, 53), 10, "#ffffff", Qt::AlignCenter);
    llogotext->setWordWrap(true);
    blogo = new LogoPicker(panContent);
    Place(blogo, "blogo", QRect(8, 8, 53, 53));
    blogo->setCursor(Qt::PointingHandCursor);
    SetLook(blogo, "Addeditlogo");
    lname = MakeLabel(panContent, "lname", QRect(81, 6, 240, 17), 16, "#424242");
    eName = MakeEdit(panContent, "eName", QRect(81, 29, 241, 24));
    lUrl = MakeLabel(panContent, "lUrl", QRect(80, 58, 241, 17), 16, "#424242");
    eUrl = MakeEdit(panContent, "eUrl", QRect(81, 81, 241, 24));
    bAdd = MakeModalButton(panContent, "bAdd", QRect(13, 115, 141, 22));
    // The dialog starts in add mode.
    bAdd->setProperty("tag", 0);
    bCancel = MakeModalButton(panContent, "bCancel", QRect(160, 115, 161, 22));

    connect(bAdd, &QPushButton::clicked, this, &TAddEdit::bAddClick);
    connect(bCancel, &QPushButton::clicked, this, &TAddEdit::bCancelClick);
    connect(Button1, &QPushButton::clicked, this, &TAddEdit::Button1Click);
    connect(blogo, &LogoPicker::clicked, this, &TAddEdit::blogoClick);
    ApplyLanguage();
}

void TAddEdit::SetSubmitHandler(SubmitHandler handler) {
    submit_ = std::move(handler);
}

void TAddEdit::ApplyLanguage() {
    lTitle->setText(GetLangLine(LineAddTitle));
    lname->setText(GetLangLine(LineName));
    lUrl->setText(GetLangLine(LineUrl));
    llogotext->setText(GetLangLine(LineLogo));
    bAdd->setText(GetLangLine(LineAdd));
    bCancel->setText(GetLangLine(LineCancel));
}

// Tag 0 shows the add title; any other tag uses the button's line as the title too.
void TAddEdit::SetMode(int tag, int line) {
    bAdd->setProperty("tag", tag);
    bAdd->setText(GetLangLine(line));
    lTitle->setText(GetLangLine(tag == 0 ? LineAddTitle : line));
}

void TAddEdit::SetPicture(QImage picture) {
    // The hint text is shown only while there is no picture.
    llogotext->setVisible(picture.isNull());
    blogo->setPicture(std::move(picture));
}

void TAddEdit::PrepareAdd() {
    SetMode(0, LineAdd);
    eUrl->clear();
    eName->clear();
    SetPicture({});
    // The dialog starts in the name box.
    eName->setFocus(Qt::OtherFocusReason);
}

void TAddEdit::PrepareEdit(const MyChannelRecord& station, const QString& pathMyLogo) {
    EditedChannel = station.id;
    SetMode(1, LineEdit);
    eName->setText(station.name);
    eUrl->setText(QString::fromUtf8(station.url));
    // OpenEditLogo supplies the station's current picture and its path; the path is kept so that
    // the request can refer to the old logo.
    EditLogoStart start = OpenEditLogo(pathMyLogo, station);
    OldLogoPath = start.oldLogoPath;
    SetPicture(std::move(start.picture));
    eName->setFocus(Qt::OtherFocusReason);
}

bool TAddEdit::LoadPictureFile(const QString& path) {
    QImageReader reader(path);
    // Auto-transform applies the file's stored orientation, so camera pictures appear upright.
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    // An unreadable file leaves the current picture unchanged.
    if (picture.isNull())
        return false;
    SetPicture(std::move(picture));
    return true;
}

void TAddEdit::blogoClick() {
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), PictureFilter());
    // A cancelled chooser gives an empty path and changes nothing; a failed read is not reported
    // here.
    if (!path.isEmpty())
        LoadPictureFile(path);
}

void TAddEdit::bAddClick() {
    // Line breaks are stripped before both the check and the request.
    const QString name = StripLineBreaks(eName->text());
    const QString url = StripLineBreaks(eUrl->text());
    switch (CheckAddEditEntry(name, url)) {
    case EntryCheck::EmptyName:
        eName->setFocus();
        return;
    case EntryCheck::NameHoldsMark: {
        eName->setFocus();
        // The position is searched in the shown text, not the stripped one, so the selection falls
        // on the right character. For "Rock|FM~", '|' is at 4 and '~' at 7, so character 4 is
        // selected.
        const QString& text = eName->text();
        const qsizetype bar = text.indexOf(u'|');
        const qsizetype tilde = text.indexOf(u'~');
        const qsizetype at = bar < 0 ? tilde : tilde < 0 ? bar : std::min(bar, tilde);
        eName->setSelection(int(at), 1);
        return;
    }
    case EntryCheck::EmptyUrl:
        eUrl->setFocus();
        return;
    case EntryCheck::Ok:
        break;
    }
    // A tag other than 0 marks the request as an edit.
    const AddEditRequest request{bAdd->property("tag").toInt() != 0, EditedChannel, OldLogoPath,
                                 AddEditEntry{name, url, blogo->picture()}};
    // Without a handler this fixed text is shown as the failure, and the dialog stays open.
    const QString failure = submit_ ? submit_(request) : QStringLiteral("nothing stores stations");
    if (failure.isEmpty()) {
        close();
        return;
    }
    // open() shows the box without blocking, the box deletes itself when closed, and the dialog
    // stays open for correction.
    auto* box = new QMessageBox(QMessageBox::Critical, QString(), failure, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TAddEdit::bCancelClick() {
    close();
}

void TAddEdit::Button1Click() {
    close();
}

void TAddEdit::showEvent(QShowEvent* event) {
    // The dialog is placed 30 pixels right and 100 down from the main window's corner before it
    // appears.
    if (Forms::Main)
        move(Forms::Main->x() + 30, Forms::Main->y() + 100);
    BorderlessWindow::showEvent(event);
}

void TAddEdit::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel antialiased border on whole pixels. The body is
    // filled with a white-to-grey gradient from top to bottom under rounded corners of radius 5.
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, QColor(255, 255, 255));
    fill.setColorAt(1, QColor::fromRgba(0xFFCDCDCD));
    painter.setPen(QColor::fromRgba(0xFF8C8C8C));
    painter.setBrush(fill);
    painter.drawRoundedRect(body, 5, 5);
}

} // namespace wavelux
