#pragma once

#include "logic/catalogue/LogoCache.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace wavelux {

class NetworkClient;

struct LogoJob {
    qint32 id = 0;
    QString image; // the station's logo address
};

// One row's picture; a null picture means the row shows "def.jpg".
struct LogoPicture {
    quint64 serial = 0; // the catalogue build the row belongs to
    qint32 id = 0;
    QImage picture;
};

struct LogoOptions {
    QString pathLogo;                   // cache folder, ending in "/"
    QSize maxPicture = QSize(128, 128); // larger pictures are scaled down to fit
    LogoCacheLimits cache;
};

// Set from another thread: `stop` ends a run after the download in progress
// (a new build starts), `abort` also breaks that download off (shutdown).
struct LogoControl {
    std::atomic<bool> stop{false};
    std::atomic<bool> abort{false};
};

// The logo worker's part: for each job in order, download the logo when its
// cache file is missing (no proxy, 2 MiB cap, 10 s bound; created within the
// cache's bounds, only where nothing stands), decode the cached file and
// report the picture. A cached file is never fetched again; a cache entry that
// is not a regular file of at most 2 MiB, or a picture larger than any logo,
// gives the default picture. Reports nothing once stopped. Worker thread;
// `report` is called on it.
void DownloadLogos(quint64 serial, const std::vector<LogoJob>& jobs, const LogoOptions& options,
                   NetworkClient& client, const LogoControl& control,
                   const std::function<void(LogoPicture)>& report);

// Runs DownloadLogos on threads of its own. Made, started and destroyed on the
// main thread; its signals arrive there queued. Starting a new run tells the
// running one to stop: it finishes its current download and ends without
// reporting more, and its pictures already posted carry the old serial.
class LogoWorker : public QObject {
    Q_OBJECT
public:
    explicit LogoWorker(LogoOptions options, std::shared_ptr<NetworkClient> client = nullptr,
                        QObject* parent = nullptr);
    ~LogoWorker() override; // stops and waits for every run

    void start(quint64 serial, std::vector<LogoJob> jobs);
    void stop();

signals:
    void logoReady(quint64 serial, qint32 id, const QImage& picture);
    void finished(quint64 serial);

private:
    struct Run {
        std::unique_ptr<QThread> thread;
        std::shared_ptr<LogoControl> control;
    };
    LogoOptions options_;
    std::shared_ptr<NetworkClient> client_;
    std::vector<Run> runs_;
};

} // namespace wavelux
