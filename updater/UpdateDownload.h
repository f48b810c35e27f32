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

    DownloadOutcome Run(const QString& url, QIODevice& out, const Events& events);
    void Cancel() { cancelled_ = true; }
    bool Running() const { return running_; }

private:
    bool cancelled_ = false;
    bool running_ = false;
};

} // namespace wavelux
