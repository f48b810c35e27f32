#pragma once

#include "UpdateDownload.h"
#include "UpdaterSettings.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace wavelux {

class DownloadFile;

// The version tag this updater was built with; the player of the same build
// has the same.
QString UpdaterBuiltVersionTag();

// Where this run works: the program folder that holds Updater, WAVELUX and
// the download, the running player's runtime folder, the configuration, the
// version of this build and the bounds of the download.
struct UpdaterPlace {
    QString programFolder;
    QString runtimeFolder;
    UpdaterSettings settings;
    QString builtVersionTag = UpdaterBuiltVersionTag();
    DownloadLimits limits;

    static UpdaterPlace ForThisProgram();
};

// `count` of `total` bytes in whole percent, a half going to the even
// neighbour; `total` must be positive.
int DownloadPercent(qint64 count, qint64 total);

// The updater's one window. Main thread; the download runs inside the click
// handler on the same thread and processes the window's events as it goes.
class TUpdate : public QWidget {
    Q_OBJECT
public:
    TUpdate(QStringList arguments, UpdaterPlace place, QWidget* parent = nullptr);

    QWidget* Rectangle1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* Button2 = nullptr;
    QWidget* Rectangle2 = nullptr;
    QLabel* Label2 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Closeandter = nullptr;
    QPushButton* Button1 = nullptr;

    int CloseandterTag = 0; // 0 before, 1 after the download began
    QString UpdateUrl;
    qint64 DownloadSize = -1; // -1 or 0: no size announced
    bool UpdateCancelled = false;

    // The text of the last message shown to the user; empty when none was.
    QString ShownMessage() const { return shownMessage_; }

    void CloseandterClick();
    void Button1Click();
    void Button2Click();
    void IDHWorkBegin(qint64 workCountMax);
    void IDHWork(qint64 workCount);

signals:
    // The program should end once the running handler has returned.
    void EndRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void FormCreate(const QStringList& arguments);
    void ShowMessage(const QString& text);
    void ReplacePlayer(DownloadFile& downloaded);
    void FailAndKeepAPlayer(const QString& player);
    int BarUnits(qint64 bytes) const;

    UpdaterPlace place_;
    UpdateDownload download_;
    QString shownMessage_;
    int barShift_ = 0;
    bool manualDrag_ = false;
    QPoint dragOffset_;
};

} // namespace wavelux
