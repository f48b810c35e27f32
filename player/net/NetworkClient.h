#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>

class QIODevice;

namespace wavelux {

// One GET as the main window's client and the logo worker make it.
struct HttpRequest {
    static constexpr const char* kDefaultUserAgent = "Mozilla/3.0 (compatible; Indy Library)";
    static constexpr const char* kDefaultAccept =
        "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

    // Every request is bounded; a value of 0 or less takes the default.
    static constexpr int kDefaultConnectTimeoutMs = 10000;
    static constexpr int kDefaultStallSeconds = 15;
    static constexpr int kDefaultTotalTimeoutMs = 60000;
    static constexpr qint64 kDefaultMaxBodyBytes = 8LL * 1024 * 1024;
    // A transfer stalls when stallSeconds pass before the next kStallMinBytes
    // bytes are complete: a byte now and then must not hold it for ever.
    static constexpr qint64 kStallMinBytes = 512;
    // Of an error answer's body this much is read, then the connection is dropped.
    static constexpr qint64 kMaxErrorBodyBytes = 64 * 1024;

    QString url;
    int connectTimeoutMs = kDefaultConnectTimeoutMs;
    int stallSeconds = kDefaultStallSeconds;     // see kStallMinBytes
    int totalTimeoutMs = kDefaultTotalTimeoutMs; // bound on the whole transfer
    qint64 maxBodyBytes = kDefaultMaxBodyBytes;  // larger bodies fail
    bool noProxy = false;                        // ignore proxies from the environment
    const std::atomic<bool>* cancel = nullptr;   // when set, the transfer fails soon
    QByteArray userAgent = kDefaultUserAgent;
    QByteArray accept = kDefaultAccept;
};

struct HttpResult {
    bool ok = false; // transfer complete and status 2xx
    long status = 0; // 0 when no response arrived
    QString error;   // why it failed; empty on success
};

// Role interface of an HTTP client. Implementations are safe to call from
// several threads at once; each call is independent.
class NetworkClient {
public:
    // Receives body bytes of a 2xx response; returning false aborts the transfer.
    using Sink = std::function<bool(const char* data, qint64 size)>;

    virtual ~NetworkClient() = default;
    virtual HttpResult Fetch(const HttpRequest& request, const Sink& sink) = 0;

    // GET into memory; `body` holds the body only on success.
    HttpResult Get(const HttpRequest& request, QByteArray& body);
    // GET into an open device; on failure the device may hold part of the body.
    HttpResult GetToDevice(const HttpRequest& request, QIODevice& out);
};

} // namespace wavelux
