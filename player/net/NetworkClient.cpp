/*
 * Two convenience GETs built on the implementation's Fetch: one gathers the body in memory, the
 * other streams each chunk into a device.
 */
#include "net/NetworkClient.h"

#include <QIODevice>

namespace wavelux {

HttpResult NetworkClient::Get(const HttpRequest& request, QByteArray& body) {
    QByteArray received;
    HttpResult result = Fetch(request, [&](const char* data, qint64 size) {
        received.append(data, size);
        return true;
    });
    body = result.ok ? std::move(received) : QByteArray();
    return result;
}

HttpResult NetworkClient::GetToDevice(const HttpRequest& request, QIODevice& out) {
    bool writeFailed = false;
    HttpResult result = Fetch(request, [&](const char* data, qint64 size) {
        writeFailed = out.write(data, size) != size;
        return !writeFailed;
    });
    // A short write makes the sink return false, which aborts the transfer; the device's error
    // then overwrites whatever error Fetch reported.
    if (writeFailed) {
        result.ok = false;
        result.error = QStringLiteral("write failed: %1").arg(out.errorString());
    }
    return result;
}

} // namespace wavelux
