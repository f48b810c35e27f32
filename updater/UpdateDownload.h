#pragma once

#include <QString>
#include <functional>

class QIODevice;

namespace wavelux {

struct DownloadOutcome {
    bool ok = false;        // complete transfer with a 2xx status
    bool cancelled = false; // stopped by Cancel()
    qint64 announced = -1;  // the size the server announced; -1 when it announced none
    qint64 received = 0;    // body bytes written
    QString error;          // why it failed
};

// Bounds of the one download: a host that stalls, drips or floods ends it.
struct DownloadLimits {
    long connectTimeoutMs = 10000;
    long stallSeconds = 30;                  // no byte for this long: broken
    long totalMs = 15 * 60 * 1000;           // the whole transfer, however it trickles
    qint64 maxBodyBytes = qint64(256) << 20; // far above any player build
};

// One GET of the new executable into a device, on libcurl, on the calling
// thread. The events run inside the transfer on that thread, so they may
// process window events; a Cancel() from there stops the transfer at once.
class UpdateDownload {
public:
    struct Events {
        std::function<void(qint64 total)> workBegin; // once, when the body begins; -1: no size
        std::function<void(qint64 count)> work;      // after each part of the body
        std::function<void()> idle;                  // while waiting for data
    };

    // An error status ends the transfer at its first body bytes, unread.
    DownloadOutcome Run(const QString& url, QIODevice& out, const Events& events,
                        const DownloadLimits& limits = {});
    void Cancel() { cancelled_ = true; }
    bool Running() const { return running_; }

private:
    bool cancelled_ = false;
    bool running_ = false;
};

} // namespace wavelux
