#include "logic/catalogue/DownloadLogos.h"

#include "logic/catalogue/UrlFileName.h"
#include "net/HttpClient.h"
#include "platform/UserFile.h"

#include <QFileInfo>
#include <QImageReader>
#include <QThread>

namespace wavelux {

namespace {

constexpr qint64 kMaxLogoBytes = 2LL * 1024 * 1024;
constexpr int kLogoTimeoutMs = 10000;

bool Fetch(NetworkClient& client, const QString& url, const QString& file,
           const std::atomic<bool>& abort) {
    HttpRequest request;
    request.cancel = &abort;
    request.url = url;
    request.connectTimeoutMs = kLogoTimeoutMs;
    request.totalTimeoutMs = kLogoTimeoutMs;
    request.maxBodyBytes = kMaxLogoBytes;
    request.noProxy = true;
    QByteArray body;
    if (!client.Get(request, body).ok)
        return false;
    try {
        ReplaceUserFile(file, body);
        return true;
    } catch (const UserFileError&) {
        return false;
    }
}

QImage Decode(const QString& file, const QSize& maxPicture) {
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (size.isValid() && maxPicture.isValid() &&
        (size.width() > maxPicture.width() || size.height() > maxPicture.height()))
        reader.setScaledSize(size.scaled(maxPicture, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace

void DownloadLogos(quint64 serial, const std::vector<LogoJob>& jobs, const LogoOptions& options,
                   NetworkClient& client, const LogoControl& control,
                   const std::function<void(LogoPicture)>& report) {
    for (const LogoJob& job : jobs) {
        if (control.stop)
            return;
        LogoPicture result{serial, job.id, {}};
        const QString name = UrlFileName(job.image);
        if (!name.isEmpty()) {
            const QString file = options.pathLogo + name;
            const bool cached =
                QFileInfo::exists(file) || Fetch(client, job.image, file, control.abort);
            if (cached)
                result.picture = Decode(file, options.maxPicture);
        }
        if (control.stop)
            return;
        report(std::move(result));
    }
}

LogoWorker::LogoWorker(LogoOptions options, std::shared_ptr<NetworkClient> client, QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
    , client_(client ? std::move(client) : std::make_shared<HttpClient>()) {}

LogoWorker::~LogoWorker() {
    for (Run& run : runs_)
        run.control->stop = run.control->abort = true;
    for (Run& run : runs_)
        run.thread->wait();
}

void LogoWorker::start(quint64 serial, std::vector<LogoJob> jobs) {
    stop();
    std::erase_if(runs_, [](const Run& run) { return run.thread->isFinished(); });
    auto control = std::make_shared<LogoControl>();
    std::unique_ptr<QThread> thread(QThread::create(
        [this, serial, control, jobs = std::move(jobs), options = options_, client = client_] {
            DownloadLogos(serial, jobs, options, *client, *control,
                          [this](LogoPicture p) { emit logoReady(p.serial, p.id, p.picture); });
            if (!control->stop)
                emit finished(serial);
        }));
    thread->start(QThread::LowPriority);
    runs_.push_back({std::move(thread), std::move(control)});
}

void LogoWorker::stop() {
    for (Run& run : runs_)
        run.control->stop = true;
}

} // namespace wavelux
