#include "FUpdater.h"

#include "DownloadFile.h"
#include "PlayerHandshake.h"
#include "ReplaceExecutable.h"
#include "UpdaterAutomation.h"
#include "UpdaterTexts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <climits>

namespace wavelux {
namespace {

constexpr char UpdatePath[] = "/player/player_win/update/WAVELUX.exe";
constexpr char PlayerFile[] = "/WAVELUX";
constexpr char OldPlayerFile[] = "/WAVELUX.old";
// How long the old player may take to end after the quit message.
constexpr int PlayerEndTimeoutMs = 10000;
// How long the new player may take to answer on its control socket.
constexpr int PlayerStartTimeoutMs = 20000;
// After a failure is shown, how long an old player that was asked to quit may
// still take to end before it is started again.
constexpr int LateEndTimeoutMs = 10000;
constexpr int AutomatedMessageMs = 300;

constexpr char StyleBook[] = R"(
#Panel1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #6f6f6f, stop:1 #4a4a4a);
          border-top-left-radius: 5px; border-top-right-radius: 5px; }
#Label3 { color: #dedede; font-size: 14px; }
#Button2 { border: none; background: transparent; color: #dedede; font-size: 14px; }
#Button2:hover { color: #ffffff; }
#Rectangle2 { background: #ffffff; border: 1px solid #e0e0e0; border-radius: 5px; }
#Label2 { color: #757575; font-size: 16px; }
#ProgressBar1 { border: 1px solid #9fc1c6; border-radius: 3px; background: #e8eef0; }
#ProgressBar1::chunk { background: #66979e; }
#Label1 { color: #ffffff; font-size: 16px; }
QPushButton#Closeandter, QPushButton#Button1 {
    color: #66979e; font-size: 16px; background: #ffffff;
    border: 1px solid #b9d0d3; border-radius: 4px; }
QPushButton#Closeandter:hover, QPushButton#Button1:hover { background: #eef5f6; }
)";

QPixmap ProgramLogo() {
    QPixmap logo(36, 36);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xee, 0xee, 0xee));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(0, 0, 36, 36, 5, 5);
    p.setBrush(QColor(0x66, 0x97, 0x9e));
    p.drawEllipse(QPointF(18, 20), 3.5, 3.5);
    p.setPen(QPen(QColor(0x66, 0x97, 0x9e), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(9, 9, 18, 18), 40 * 16, 100 * 16);
    p.drawArc(QRectF(4, 4, 28, 28), 40 * 16, 100 * 16);
    return logo;
}

} // namespace

int DownloadPercent(qint64 count, qint64 total) {
    // In whole numbers, so no floating-point rounding mode can tip a half.
    const qint64 scaled = count * 100;
    qint64 percent = scaled / total;
    const qint64 twiceRest = (scaled % total) * 2;
    if (twiceRest > total || (twiceRest == total && percent % 2 != 0))
        ++percent;
    return int(percent);
}

QString UpdaterBuiltVersionTag() {
    return QStringLiteral(WAVELUX_VERSION_TAG);
}

UpdaterPlace UpdaterPlace::ForThisProgram() {
    UpdaterPlace place;
    place.programFolder = QCoreApplication::applicationDirPath();
    place.runtimeFolder = PlayerRuntimeFolder();
    place.settings = UpdaterSettings::Read(UpdaterSettings::IniPath(place.programFolder));
    return place;
}

TUpdate::TUpdate(QStringList arguments, UpdaterPlace place, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , place_(std::move(place)) {
    setObjectName(QStringLiteral("Update"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(348, 118);
    setStyleSheet(QLatin1String(StyleBook));
    BuildControls();
    FormCreate(arguments);
}

void TUpdate::BuildControls() {
    Rectangle1 = new QWidget(this);
    Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
    Rectangle1->setGeometry(3, 2, 342, 113);

    Panel1 = new QFrame(Rectangle1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(1, 1, 341, 25);
    Panel1->installEventFilter(this);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(5, 3, 18, 18);
    Image1->setScaledContents(true);
    Image1->setPixmap(ProgramLogo());
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Label3 = new QLabel(Panel1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(151, -1, 155, 23);
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label3->setAttribute(Qt::WA_TransparentForMouseEvents);

    Button2 = new QPushButton(QStringLiteral("✕"), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(312, 0, 22, 22);
    Button2->setFocusPolicy(Qt::NoFocus);

    Rectangle2 = new QWidget(Rectangle1);
    Rectangle2->setObjectName(QStringLiteral("Rectangle2"));
    Rectangle2->setAttribute(Qt::WA_StyledBackground);
    Rectangle2->setGeometry(5, 31, 332, 77);

    Label2 = new QLabel(Rectangle2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(0, 0, 332, 32);
    Label2->setAlignment(Qt::AlignCenter);

    ProgressBar1 = new QProgressBar(Rectangle2);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(12, 4, 309, 27);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->hide();

    Label1 = new QLabel(ProgressBar1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(0, 0, 309, 27);
    Label1->setAlignment(Qt::AlignCenter);

    Closeandter = new QPushButton(Rectangle2);
    Closeandter->setObjectName(QStringLiteral("Closeandter"));
    Closeandter->setGeometry(14, 36, 148, 28);

    Button1 = new QPushButton(Rectangle2);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(171, 36, 150, 28);

    connect(Closeandter, &QPushButton::clicked, this, &TUpdate::CloseandterClick);
    connect(Button1, &QPushButton::clicked, this, &TUpdate::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TUpdate::Button2Click);
}

void TUpdate::FormCreate(const QStringList& arguments) {
    UpdaterLang = arguments.value(0);
    if (UpdaterLang.isEmpty())
        UpdaterLang = QStringLiteral("ru");
    if (!place_.settings.host.isEmpty())
        UpdateUrl = place_.settings.host + QLatin1String(UpdatePath);
    Label2->setText(UpdaterLangText(TextNewVersion));
    Label3->setText(UpdaterLangText(TextTitle));
    Closeandter->setText(UpdaterLangText(TextUpdate));
    Button1->setText(UpdaterLangText(TextCancel));
}

void TUpdate::CloseandterClick() {
    if (CloseandterTag != 0) {
        // Pressed during the transfer: it stops at once and nothing is replaced.
        UpdateCancelled = true;
        download_.Cancel();
        emit EndRequested();
        return;
    }
    Label2->hide();
    ProgressBar1->show();
    CloseandterTag = 1;
    Closeandter->setText(UpdaterLangText(TextCancelDownload));

    // This process is the one updater: whatever an earlier one left is stale.
    RemoveDownloadLeftovers(place_.programFolder);
    QString why;
    DownloadFile downloaded = DownloadFile::Create(place_.programFolder, &why);
    QFile file;
    if (!downloaded.valid() ||
        !file.open(downloaded.fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        // Nothing to replace with; the window stays, and either button ends the program.
        const QString message = downloaded.valid() ? file.errorString() : why;
        downloaded.Discard();
        ShowMessage(message);
        return;
    }

    DownloadOutcome outcome;
    if (!UpdateUrl.isEmpty()) {
        UpdateDownload::Events events;
        events.workBegin = [this](qint64 total) {
            IDHWorkBegin(total);
        };
        events.work = [this](qint64 count) {
            IDHWork(count);
        };
        events.idle = [] {
            QCoreApplication::processEvents();
        };
        outcome = download_.Run(UpdateUrl, file, events, place_.limits);
    }
    file.close();
    // Whatever fails from here on, the download goes before the user is told.
    if (!outcome.ok && !UpdateCancelled) {
        downloaded.Discard();
        ShowMessage(UpdaterLangText(TextServerDown));
        UpdateCancelled = true;
    }
    const QString player = place_.programFolder + QLatin1String(PlayerFile);
    // Only a newer signed build than the one installed: an older one, even
    // signed, would bring back what the newer one mended.
    if (!UpdateCancelled &&
        !CheckDownloadedFile(
            downloaded, outcome.announced, place_.settings.publisherKey,
            RunningVersionTag(player, place_.settings.publisherKey, place_.builtVersionTag))) {
        downloaded.Discard();
        ShowMessage(UpdaterLangText(TextServerDown));
        UpdateCancelled = true;
    }
    if (!UpdateCancelled)
        ReplacePlayer(downloaded);
    downloaded.Discard();
    emit EndRequested();
}

void TUpdate::ReplacePlayer(DownloadFile& downloaded) {
    const QString player = place_.programFolder + QLatin1String(PlayerFile);
    const QString oldPlayer = place_.programFolder + QLatin1String(OldPlayerFile);
    const auto idle = [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // No answer is no failure: the player may not be running at all.
    SendPlayerQuit(place_.runtimeFolder);
    if (!WaitForPlayerEnd(place_.runtimeFolder, PlayerEndTimeoutMs, idle)) {
        // The old player still runs from its file; it stays, the download goes.
        downloaded.Discard();
        FailAndKeepAPlayer(player);
        return;
    }
    if (!KeepOldProgram(player, oldPlayer) || !InstallDownload(downloaded, player)) {
        downloaded.Discard();
        QFile::remove(oldPlayer);
        FailAndKeepAPlayer(player);
        return;
    }
    // Where no runtime folder is there, no player can be seen; the start is all there is.
    const bool started = StartProgram(player) &&
                         (!QFileInfo(place_.runtimeFolder).isDir() ||
                          WaitForPlayerStart(place_.runtimeFolder, PlayerStartTimeoutMs, idle));
    if (started) {
        QFile::remove(oldPlayer);
        return;
    }
    // The new build does not run here: the old one goes back, whole.
    PutBackOldProgram(oldPlayer, player);
    FailAndKeepAPlayer(player);
}

void TUpdate::FailAndKeepAPlayer(const QString& player) {
    ShowMessage(UpdaterLangText(TextServerDown));
    // The user is never left without a player: the old one, asked to quit,
    // comes back once it has ended, even late.
    const bool ended = WaitForPlayerEnd(place_.runtimeFolder, LateEndTimeoutMs, [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (ended && QFileInfo::exists(player))
        StartProgram(player);
}

void TUpdate::Button1Click() {
    if (CloseandterTag == 1)
        CloseandterClick();
    else
        close();
}

void TUpdate::Button2Click() {
    close();
}

void TUpdate::closeEvent(QCloseEvent* event) {
    event->accept();
    // During the transfer only the window goes; the update still runs to its end.
    if (!download_.Running())
        emit EndRequested();
}

void TUpdate::IDHWorkBegin(qint64 workCountMax) {
    DownloadSize = workCountMax;
    if (DownloadSize <= 0) {
        // No size announced: a busy bar and no percentage.
        ProgressBar1->setRange(0, 0);
        Label1->clear();
        return;
    }
    barShift_ = 0;
    while ((DownloadSize >> barShift_) > INT_MAX)
        ++barShift_;
    ProgressBar1->setRange(0, BarUnits(DownloadSize));
    ProgressBar1->setValue(0);
}

void TUpdate::IDHWork(qint64 workCount) {
    if (UpdateCancelled)
        return;
    QCoreApplication::processEvents();
    if (UpdateCancelled || DownloadSize <= 0)
        return;
    ProgressBar1->setValue(BarUnits(std::min(workCount, DownloadSize)));
    const QString text =
        QString::number(DownloadPercent(workCount, DownloadSize)) + QStringLiteral(" %");
    if (Label1->text() != text) {
        Label1->setText(text);
        AutomationTrace("label1", text);
    }
    QThread::msleep(1);
}

int TUpdate::BarUnits(qint64 bytes) const {
    return int(bytes >> barShift_);
}

void TUpdate::ShowMessage(const QString& text) {
    shownMessage_ = text;
    AutomationTrace("message", text);
    QMessageBox box(QMessageBox::Warning, UpdaterLangText(TextTitle), text, QMessageBox::Ok,
                    isVisible() ? this : nullptr);
    if (UpdaterAutomated())
        QTimer::singleShot(AutomatedMessageMs, &box, &QMessageBox::accept);
    box.exec();
}

void TUpdate::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(Rectangle1->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(area.topLeft(), area.bottomLeft());
    fill.setColorAt(0, Qt::white);
    fill.setColorAt(1, QColor(0xc0, 0xc0, 0xc0));
    p.setBrush(fill);
    p.setPen(QColor(0xba, 0xba, 0xba));
    p.drawRoundedRect(area, 5, 5);
}

bool TUpdate::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Panel1)
        return QWidget::eventFilter(watched, event);
    // Only mouse events are what they are taken for below.
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            return false;
        manualDrag_ = !(windowHandle() && windowHandle()->startSystemMove());
        dragOffset_ = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
        return true;
    case QEvent::MouseMove:
        if (manualDrag_ && (mouse->buttons() & Qt::LeftButton))
            move(mouse->globalPosition().toPoint() - dragOffset_);
        return manualDrag_;
    case QEvent::MouseButtonRelease:
        manualDrag_ = false;
        return false;
    default:
        return false;
    }
}

} // namespace wavelux
