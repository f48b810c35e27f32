/*
 * Runs one blocking HTTP or HTTPS GET per Fetch call through libcurl, streaming a 2xx body into
 * the caller's sink. Fetch fills a Transfer record and hands it to two C callbacks: OnData counts
 * and forwards body bytes or drops an error body, and OnProgress checks cancellation and the stall
 * rule. A callback aborts by recording abortReason and returning a value libcurl treats as
 * failure; Fetch then reports that reason ahead of libcurl's own text.
 */
#include "net/HttpClient.h"

#include <chrono>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace wavelux {

namespace {

using Clock = std::chrono::steady_clock;

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// State shared with the C callbacks of one transfer; nothing thrown crosses them.
struct Transfer {
    CURL* curl = nullptr;
    const NetworkClient::Sink* sink = nullptr;
    qint64 maxBody = 0;
    qint64 received = 0;      // of a 2xx body
    qint64 errorReceived = 0; // of any other body
    std::chrono::seconds stall{0};
    const std::atomic<bool>* cancel = nullptr;
    Clock::time_point mark = Clock::now(); // when markBytes had come
    qint64 markBytes = 0;
    QString abortReason;

    // False once the stall time has passed since the latest kStallMinBytes
    // bytes were complete.
    bool Steady() {
        const Clock::time_point now = Clock::now();
        const qint64 all = received + errorReceived;
        // Once kStallMinBytes more bytes have arrived, the window restarts; otherwise, with a 5 s
        // stall and no such progress for 5 s, the transfer is aborted.
        if (all - markBytes >= HttpRequest::kStallMinBytes) {
            mark = now;
            markBytes = all;
            return true;
        }
        if (now - mark < stall)
            return true;
        abortReason = QStringLiteral("fewer than %1 bytes in %2 s")
                          .arg(HttpRequest::kStallMinBytes)
                          .arg(stall.count());
        return false;
    }
};

// Zero or negative values choose the fallback, so a request field left at 0 means the HttpRequest
// default.
template <class T> T OrDefault(T value, T fallback) {
    return value > 0 ? value : fallback;
}

bool IsSuccess(long status) {
    return status >= 200 && status < 300;
}

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    long status = 0;
    // The status is looked up for each chunk, so the body of a non-2xx answer never reaches the
    // sink.
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
    if (!IsSuccess(status)) {
        // An error page is read and dropped, up to a bound: a server that
        // sends one without end must not hold the caller.
        t.errorReceived += qint64(bytes);
        if (t.errorReceived > HttpRequest::kMaxErrorBodyBytes) {
            t.abortReason = QStringLiteral("HTTP status %1, error body over %2 bytes")
                                .arg(status)
                                .arg(HttpRequest::kMaxErrorBodyBytes);
            // Returning a count other than bytes makes libcurl stop the transfer with a write
            // error.
            return 0;
        }
        return bytes;
    }
    t.received += qint64(bytes);
    if (t.maxBody > 0 && t.received > t.maxBody) {
        t.abortReason = QStringLiteral("body larger than %1 bytes").arg(t.maxBody);
        return 0;
    }
    // The sink's exceptions are caught here because none may unwind through libcurl's C frames.
    try {
        if (!(*t.sink)(data, qint64(bytes))) {
            t.abortReason = QStringLiteral("receiver refused the data");
            return 0;
        }
    } catch (...) {
        t.abortReason = QStringLiteral("receiver failed");
        return 0;
    }
    return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    // Cancellation is checked before the stall rule, so a cancelled transfer reports "cancelled".
    if (t.cancel && *t.cancel) {
        t.abortReason = QStringLiteral("cancelled");
        return 1;
    }
    return t.Steady() ? 0 : 1;
}

} // namespace

HttpClient::HttpClient() {
    // Global set-up is not thread-safe; do it once before any worker calls in.
    static std::once_flag once;
    // call_once keeps the global set-up to a single run even when several clients are built at
    // once.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpResult HttpClient::Fetch(const HttpRequest& request, const Sink& sink) {
    HttpResult result;
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        result.error = QStringLiteral("no HTTP handle");
        return result;
    }
    Transfer t;
    t.curl = curl.get();
    t.sink = &sink;
    t.maxBody = OrDefault(request.maxBodyBytes, HttpRequest::kDefaultMaxBodyBytes);
    t.stall =
        std::chrono::seconds(OrDefault(request.stallSeconds, HttpRequest::kDefaultStallSeconds));
    t.cancel = request.cancel;

    const QByteArray url = request.url.toUtf8();
    const QByteArray accept = "Accept: " + request.accept;
    // libcurl keeps a pointer to this list rather than a copy, so it must live until
    // curl_easy_perform returns.
    std::unique_ptr<curl_slist, CurlDeleter> headers(
        curl_slist_append(nullptr, accept.constData()));
    char errorText[CURL_ERROR_SIZE] = {};

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Only HTTP and HTTPS may be used, for the first address and for every redirect target.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    // Turns the progress callback on; without it, neither cancellation nor the stall check would
    // run.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(
        c, CURLOPT_CONNECTTIMEOUT_MS,
        long(OrDefault(request.connectTimeoutMs, HttpRequest::kDefaultConnectTimeoutMs)));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS,
                     long(OrDefault(request.totalTimeoutMs, HttpRequest::kDefaultTotalTimeoutMs)));
    // A Content-Length above the bound fails before any body arrives; OnData still checks bodies
    // sent without one.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t.maxBody));
    if (request.noProxy)
        curl_easy_setopt(c, CURLOPT_NOPROXY, "*");

    const CURLcode code = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    if (code != CURLE_OK) {
        // The reason recorded by a callback is the most specific, then libcurl's detailed buffer,
        // then the generic text for the code.
        result.error = !t.abortReason.isEmpty() ? t.abortReason
                       : errorText[0]           ? QString::fromUtf8(errorText)
                                                : QString::fromUtf8(curl_easy_strerror(code));
        return result;
    }
    // A transfer that completed with a non-2xx status is still a failure; its body was dropped in
    // OnData.
    if (!IsSuccess(result.status)) {
        result.error = QStringLiteral("HTTP status %1").arg(result.status);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace wavelux
