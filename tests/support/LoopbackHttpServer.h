#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

namespace wavelux::test {

// What the server answers on one path.
struct ScriptedResponse {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<qint64> contentLength; // announced length; the real one when unset
    qint64 closeAfterBytes = -1;         // close the connection after this many body bytes
    int stallBeforeBodyMs = 0;           // wait after the header before the first body byte
    int stallAfterBytes = -1;            // ...or after this many body bytes
    int stallMs = 0;                     // how long that stall lasts
    int bytesPerSecond = 0;              // send the body at this rate; 0: at once
    int dripIntervalMs = 0;              // send one body byte, then wait this long, and so on
    bool chunked = false;                // chunked transfer coding instead of a length
    bool endless = false;                // repeat the body until the client goes away
};

struct RecordedRequest {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers; // names lower-cased
};

// HTTP/1.0-style server on 127.0.0.1 with a free port: one response per
// connection, scripted per path; unknown paths get 404. The listener runs on
// its own thread and each connection on a thread of its own, so tests may
// block on a client while the server answers. Scripts may be changed at any
// time from the test's thread.
class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    QString baseUrl() const; // "http://127.0.0.1:<port>"
    quint16 port() const;
    void setResponse(const QByteArray& path, const ScriptedResponse& response);
    void setBody(const QByteArray& path, const QByteArray& body, int status = 200);
    QList<RecordedRequest> requests() const;
    int requestCount(const QByteArray& path) const;
    void clearRequests();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace wavelux::test
