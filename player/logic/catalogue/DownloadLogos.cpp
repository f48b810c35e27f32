#include "logic/catalogue/DownloadLogos.h"

#include "logic/UserPicture.h"
#include "logic/catalogue/UrlFileName.h"
#include "net/HttpClient.h"

#include <QThread>
#include <algorithm>
#include <unordered_map>

namespace wavelux {

namespace {

constexpr qint64 kMaxLogoBytes = 2LL * 1024 * 1024;
constexpr int kLogoTimeoutMs = 10000;
// Logos are shown 30 pixels high and real ones are a few hundred pixels a
// side; 16 million pixels (64 MiB decoded) is far beyond them and bounds what
// one small file that unpacks to a huge picture can cost.
constexpr qint64 kMaxLogoPixels = 4096LL * 4096;

bool Fetch(NetworkClient& client, const QString& url, LogoCache& cache, const QString& name,
           const std::atomic<bool>& abort) {
    const qint64 room = std::min(kMaxLogoBytes, cache.Room());
    if (room <= 0)
        return false;
    HttpRequest request;
    request.cancel = &abort;
    request.url = url;
    request.connectTimeoutMs = kLogoTimeoutMs;
    request.totalTimeoutMs = kLogoTimeoutMs;
    request.maxBodyBytes = room;
    request.noProxy = true;
    QByteArray body;
    return client.Get(request, body).ok && cache.Store(name, body);
}

} // namespace

void DownloadLogos(quint64 serial, const std::vector<LogoJob>& jobs, const LogoOptions& options,
                   NetworkClient& client, const LogoControl& control,
                   const std::function<void(LogoPicture)>& report) {
    std::vector<QString> names;
    names.reserve(jobs.size());
    std::unordered_map<QString, int> uses;
    for (const LogoJob& job : jobs)
        if (QString name = UrlFileName(job.image); !name.isEmpty()) {
            ++uses[name];
            names.push_back(std::move(name));
        }
    LogoCache cache(options.pathLogo, names, options.cache);
    // A file that several rows name is decoded once; the rows share the picture.
    std::unordered_map<QString, QImage> shared;
    for (const LogoJob& job : jobs) {
        if (control.stop)
            return;
        LogoPicture result{serial, job.id, {}};
        const QString name = UrlFileName(job.image);
        if (const auto known = shared.find(name); known != shared.end()) {
            result.picture = known->second;
        } else if (!name.isEmpty()) {
            const LogoCache::Entry entry = cache.Look(name);
            const bool cached = entry == LogoCache::Entry::Picture ||
                                (entry == LogoCache::Entry::Missing &&
                                 Fetch(client, job.image, cache, name, control.abort));
            if (cached) {
                // Within what a download may bring; a picture whose header
                // tells no size, or more than any logo has, is not decoded.
                result.picture = ReadUserPicture(
                    cache.Path(name), {kMaxLogoBytes, kMaxLogoPixels, options.maxPicture});
                if (uses[name] > 1)
                    shared.emplace(name, result.picture);
            }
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
