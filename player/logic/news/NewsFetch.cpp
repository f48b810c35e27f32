/*
 * Downloads the news document and its picture through NetworkClient::Get, with a cap on the body
 * size and with connect and total timeouts. Each failure is logged under a fixed label and turns
 * into an empty result.
 */
#include "logic/news/NewsFetch.h"

#include "logic/LogError.h"
#include "net/NetworkClient.h"

namespace wavelux {

namespace {

constexpr qint64 kMaxDocumentBytes = 1024 * 1024;
constexpr qint64 kMaxPictureBytes = 2 * 1024 * 1024;

std::optional<QByteArray> Fetch(NetworkClient& client, const QString& url, qint64 maxBytes,
                                const char* place) {
    HttpRequest request;
    request.url = url;
    request.maxBodyBytes = maxBytes;
    request.connectTimeoutMs = NewsConnectTimeoutMs;
    request.totalTimeoutMs = NewsRequestTimeoutMs;
    QByteArray body;
    const HttpResult result = client.Get(request, body);
    if (!result.ok) {
        LogError(QString::fromUtf8(place), result.error);
        return std::nullopt;
    }
    return body;
}

} // namespace

std::optional<QByteArray> FetchNewsDocument(NetworkClient& client, const QString& host) {
    // The same label marks both a missing host and a failed request.
    static const char* const place = "Метод Get NEWS_BLOCK";
    if (host.isEmpty()) {
        LogError(QString::fromUtf8(place), QStringLiteral("no news host configured"));
        return std::nullopt;
    }
    // The address is the base address followed directly by the fixed document path.
    return Fetch(client, host + QLatin1String(NewsPath), kMaxDocumentBytes, place);
}

std::optional<QByteArray> FetchNewsPicture(NetworkClient& client, const QString& address) {
    return Fetch(client, address, kMaxPictureBytes, "Логотип новостей не скачался");
}

} // namespace wavelux
