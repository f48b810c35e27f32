/*
 * Runs one libcurl easy transfer on the calling thread. A Transfer record on the stack carries the
 * output device, the caller's events, a pointer to the cancel flag and the counters into both C
 * callbacks: OnBody checks and writes the body and reports progress, and OnProgress runs the idle
 * event and watches for cancelling. Either callback stops the transfer through its abort return
 * value. Run then turns the curl code, the status and the callbacks' failure text into a
 * DownloadOutcome. running_ is true for the whole of Run and is reset on every return path by a
 * scope guard.
 */
#include "UpdateDownload.h"

#include <QIODevice>
#include <curl/curl.h>
#include <memory>

namespace wavelux {
namespace {

// Lets unique_ptr clean up the easy handle on every return from Run.
struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

struct Transfer {
    CURL* curl = nullptr;
    QIODevice* out = nullptr;
    const UpdateDownload::Events* events = nullptr;
    // A pointer, so a Cancel() made inside an event is seen at the next check.
    const bool* cancelled = nullptr;
    qint64 maxBodyBytes = 0;
    bool begun = false;
    qint64 announced = -1;
    qint64 received = 0;
    QString failure;

    // Runs once: at the first body bytes, or at the end for an empty body. libcurl's -1 for an
    // unknown length passes through as -1.
    void Begin() {
        if (begun)
            return;
        begun = true;
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        announced = length >= 0 ? qint64(length) : -1;
        if (events->workBegin)
            events->workBegin(announced);
    }
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    long status = 0;
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
    // A non-2xx status returns 0 before writing, which libcurl treats as a write error, so the
    // error body stays unread.
    if (status < 200 || status >= 300) {
        t.failure = QStringLiteral("HTTP status %1").arg(status);
        return 0;
    }
    if (*t.cancelled)
        return 0;
    t.Begin();
    // Checked before writing, so a chunk that would pass the limit by even one byte is not
    // written. The size-option limit set in Run rejects an announced oversize earlier.
    if (t.received + qint64(bytes) > t.maxBodyBytes) {
        t.failure = QStringLiteral("more than %1 bytes").arg(t.maxBodyBytes);
        return 0;
    }
    if (t.out->write(data, qint64(bytes)) != qint64(bytes)) {
        t.failure = t.out->errorString();
        return 0;
    }
    t.received += qint64(bytes);
    if (t.events->work)
        t.events->work(t.received);
    // Checked again because the work event may process window events that call Cancel().
    return *t.cancelled ? 0 : bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    if (t.events->idle && !*t.cancelled)
        t.events->idle();
    // A nonzero return makes libcurl abort the transfer.
    return *t.cancelled ? 1 : 0;
}

} // namespace

DownloadOutcome UpdateDownload::Run(const QString& url, QIODevice& out, const Events& events,
                                    const DownloadLimits& limits) {
    DownloadOutcome outcome;
    // Reset on each run, so a Cancel() from an earlier download does not stop this one.
    cancelled_ = false;
    running_ = true;
    struct Finish {
        bool& running;
        ~Finish() { running = false; }
    } finish{running_};

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        outcome.error = QStringLiteral("no HTTP handle");
        return outcome;
    }
    Transfer t;
    t.curl = curl.get();
    t.out = &out;
    t.events = &events;
    t.cancelled = &cancelled_;
    t.maxBodyBytes = limits.maxBodyBytes;

    const QByteArray address = url.toUtf8();
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    // Limits the first request and every redirect to http and https, with at most 5 redirects.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    // A rate under 1 byte per second for `stallSeconds` ends the transfer.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limits.totalMs);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBodyBytes));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl_easy_perform(c);
    outcome.cancelled = cancelled_;
    outcome.received = t.received;
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // A body-less response such as an empty 404 never reaches OnBody, so its status is checked
    // here.
    if (code == CURLE_OK && (status < 200 || status >= 300))
        t.failure = QStringLiteral("HTTP status %1").arg(status);
    if (code == CURLE_OK && t.failure.isEmpty()) {
        t.Begin(); // an empty body still begins and ends
        outcome.announced = t.announced;
        outcome.ok = !cancelled_;
        return outcome;
    }
    outcome.announced = t.announced;
    // Prefers the callbacks' own reason, then libcurl's error buffer, then the generic text for
    // the code.
    outcome.error = !t.failure.isEmpty() ? t.failure
                    : errorText[0]       ? QString::fromUtf8(errorText)
                                         : QString::fromUtf8(curl_easy_strerror(code));
    return outcome;
}

} // namespace wavelux
