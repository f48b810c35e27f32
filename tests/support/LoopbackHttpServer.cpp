/*
 * Serves scripted HTTP responses on a loopback port for tests. The constructor starts a QThread
 * whose Listener accepts connections, and each accepted descriptor gets its own std::thread
 * running Impl::answer. That thread reads one request head, logs it, looks up the script by path,
 * and writes the status line, headers and body with the script's pacing, stalls and cut-offs. The
 * test thread edits scripts and reads the log under Impl's one mutex. The stopping flag, set first
 * by the destructor, ends every wait in the connection threads within about 5 to 100 ms so they
 * can be joined.
 */
#include "LoopbackHttpServer.h"

#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>
#include <vector>

namespace wavelux::test {

namespace {

// Reason phrases for the status line; any other status is sent with the word "Status".
const QMap<int, QByteArray> kReasons = {{200, "OK"},
                                        {204, "No Content"},
                                        {301, "Moved Permanently"},
                                        {302, "Found"},
                                        {403, "Forbidden"},
                                        {404, "Not Found"},
                                        {500, "Internal Server Error"},
                                        {502, "Bad Gateway"},
                                        {503, "Service Unavailable"}};

} // namespace

struct LoopbackHttpServer::Impl {
    mutable QMutex mutex;
    QMap<QByteArray, ScriptedResponse> scripts;
    QList<RecordedRequest> log;
    std::atomic<bool> stopping{false};
    std::vector<std::thread> connections;
    QThread thread;
    QObject context;              // lives on `thread`
    QTcpServer* server = nullptr; // lives on `thread`
    quint16 port = 0;

    // Sleeps in small steps so that shutdown never waits long.
    bool pause(int ms) {
        // Returns false as soon as stopping is seen, checking every 5 ms; pause(0) only reports
        // whether the server is still running.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            if (stopping)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return !stopping;
    }

    // Blocks until every byte has left the socket's buffer, allowing 2 s per wait; a short write
    // or a stalled peer returns false, which ends the connection.
    static bool send(QTcpSocket& s, const QByteArray& bytes) {
        if (s.write(bytes) != bytes.size())
            return false;
        while (s.bytesToWrite() > 0)
            if (!s.waitForBytesWritten(2000))
                return false;
        return true;
    }

    static bool sendBody(QTcpSocket& s, const ScriptedResponse& script, const QByteArray& bytes) {
        if (!script.chunked)
            return send(s, bytes);
        // In chunked mode each call becomes one chunk: the size in hex, CRLF, the data, CRLF; 26
        // bytes go out as "1a" followed by CRLF, the bytes and CRLF.
        return send(s, QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
    }

    // Sends body bytes [from, to), at the script's rate when it has one.
    bool sendRange(QTcpSocket& s, const ScriptedResponse& script, qint64 from, qint64 to) {
        // Slice size is one byte per drip, or a tenth of the rate per 100 ms when a rate is set
        // (4000 B/s gives 400 bytes every 100 ms), or otherwise the whole range in one write.
        const qint64 chunk = script.dripIntervalMs > 0   ? 1
                             : script.bytesPerSecond > 0 ? std::max(1, script.bytesPerSecond / 10)
                                                         : std::max<qint64>(to - from, 1);
        const int wait = script.dripIntervalMs > 0 ? script.dripIntervalMs : 100;
        const bool paced = script.dripIntervalMs > 0 || script.bytesPerSecond > 0;
        for (qint64 sent = from; sent < to;) {
            const qint64 n = std::min(chunk, to - sent);
            if (!sendBody(s, script, script.body.mid(sent, n)))
                return false;
            sent += n;
            // No pause follows the last slice, so pacing adds no delay after the final byte.
            if (paced && sent < to && !pause(wait))
                return false;
        }
        return true;
    }

    // The body again and again, until the client closes or the server stops.
    bool sendForever(QTcpSocket& s, const ScriptedResponse& script) {
        // With nothing to repeat, the connection stays open after the headers until the server
        // stops.
        if (script.body.isEmpty())
            return pause(std::numeric_limits<int>::max());
        while (!stopping && s.state() == QAbstractSocket::ConnectedState)
            if (!sendRange(s, script, 0, script.body.size()) ||
                (script.dripIntervalMs > 0 && !pause(script.dripIntervalMs)))
                return false;
        return false;
    }

    std::optional<RecordedRequest> readRequest(QTcpSocket& s) {
        QByteArray head;
        // Only the head is read, and a request body is left unread. Reading gives up on stop, on a
        // head over 64 KiB, or when the peer closes before the blank line, polling in 100 ms steps
        // so stopping is noticed.
        while (!head.contains("\r\n\r\n")) {
            if (stopping || head.size() > 65536)
                return std::nullopt;
            if (!s.waitForReadyRead(100)) {
                if (s.state() != QAbstractSocket::ConnectedState)
                    return std::nullopt;
                continue;
            }
            head += s.readAll();
        }
        // Splitting on LF and trimming each line copes with CRLF endings; lines with no colon
        // after their first character are skipped, and a repeated header name keeps its last
        // value.
        const QList<QByteArray> lines = head.left(head.indexOf("\r\n\r\n")).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        RecordedRequest r;
        r.method = first.value(0);
        r.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                r.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                 lines[i].mid(colon + 1).trimmed());
        }
        return r;
    }

    void answer(qintptr descriptor) {
        QTcpSocket s;
        if (!s.setSocketDescriptor(descriptor))
            return;
        const std::optional<RecordedRequest> request = readRequest(s);
        if (!request)
            return;
        ScriptedResponse script;
        {
            QMutexLocker lock(&mutex);
            log.append(*request);
            // Scripts are keyed by the path without its query, yet the log keeps the full path, so
            // requestCount only matches when given the query too.
            const QByteArray path = request->path.split('?').value(0);
            ScriptedResponse missing;
            missing.status = 404;
            missing.body = "not found";
            script = scripts.value(path, missing);
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(script.status) + ' ' +
                          kReasons.value(script.status, "Status") + "\r\n";
        // Chunked takes precedence over endless and lengths, and an endless plain response carries
        // no length at all. contentLength may announce a size other than the body's.
        if (script.chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else if (!script.endless)
            head += "Content-Length: " +
                    QByteArray::number(script.contentLength.value_or(script.body.size())) + "\r\n";
        head += "Connection: close\r\n";
        for (const auto& [name, value] : script.headers)
            head += name + ": " + value + "\r\n";
        head += "\r\n";
        if (!send(s, head) || !pause(script.stallBeforeBodyMs))
            return;
        if (script.endless) {
            sendForever(s, script);
            return;
        }

        // Example: with a body of 1000, closeAfterBytes 600 and stallAfterBytes 200, bytes 0 to
        // 200 go out, then a stallMs wait, then 200 to 600, and the connection closes without the
        // rest.
        const qint64 limit = script.closeAfterBytes >= 0
                                 ? std::min<qint64>(script.closeAfterBytes, script.body.size())
                                 : script.body.size();
        const qint64 stallAt =
            script.stallAfterBytes >= 0 ? std::min<qint64>(script.stallAfterBytes, limit) : limit;
        if (!sendRange(s, script, 0, stallAt))
            return;
        if (script.stallAfterBytes >= 0 && !pause(script.stallMs))
            return;
        if (!sendRange(s, script, stallAt, limit))
            return;
        // The terminating zero chunk is sent only when the whole body went out, so a cut-off
        // chunked response ends mid-stream.
        if (script.chunked && limit == script.body.size() && !send(s, "0\r\n\r\n"))
            return;
        // Waits up to 1 s for the close to finish before the socket goes out of scope.
        s.disconnectFromHost();
        if (s.state() != QAbstractSocket::UnconnectedState)
            s.waitForDisconnected(1000);
    }
};

namespace {

class Listener final : public QTcpServer {
public:
    explicit Listener(LoopbackHttpServer::Impl& impl)
        : impl_(impl) {}

protected:
    // Runs on the listener thread; the descriptor is handed to a new std::thread so a slow or
    // stalled response never blocks accepting others.
    void incomingConnection(qintptr descriptor) override {
        QMutexLocker lock(&impl_.mutex);
        impl_.connections.emplace_back([this, descriptor] { impl_.answer(descriptor); });
    }

private:
    LoopbackHttpServer::Impl& impl_;
};

} // namespace

LoopbackHttpServer::LoopbackHttpServer()
    : d(std::make_unique<Impl>()) {
    // The lambda runs on the listener thread while the constructor waits for it. As a result, the
    // QTcpServer belongs to that thread, and port holds the OS-chosen free port (listen on port 0)
    // before any caller reads it.
    d->context.moveToThread(&d->thread);
    d->thread.start();
    QMetaObject::invokeMethod(
        &d->context,
        [this] {
            d->server = new Listener(*d);
            d->server->listen(QHostAddress::LocalHost, 0);
            d->port = d->server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // Setting stopping first ends every pause and read loop. The server is then deleted on its own
    // thread; after that no connection thread can be added, so the list is joined without the
    // lock.
    d->stopping = true;
    QMetaObject::invokeMethod(
        &d->context,
        [this] {
            delete d->server;
            d->server = nullptr;
        },
        Qt::BlockingQueuedConnection);
    d->thread.quit();
    d->thread.wait();
    for (std::thread& t : d->connections)
        t.join();
}

QString LoopbackHttpServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(d->port);
}

quint16 LoopbackHttpServer::port() const {
    return d->port;
}

void LoopbackHttpServer::setResponse(const QByteArray& path, const ScriptedResponse& response) {
    QMutexLocker lock(&d->mutex);
    d->scripts.insert(path, response);
}

void LoopbackHttpServer::setBody(const QByteArray& path, const QByteArray& body, int status) {
    ScriptedResponse r;
    r.status = status;
    r.body = body;
    setResponse(path, r);
}

QList<RecordedRequest> LoopbackHttpServer::requests() const {
    QMutexLocker lock(&d->mutex);
    return d->log;
}

int LoopbackHttpServer::requestCount(const QByteArray& path) const {
    QMutexLocker lock(&d->mutex);
    return int(std::count_if(d->log.cbegin(), d->log.cend(),
                             [&](const RecordedRequest& r) { return r.path == path; }));
}

void LoopbackHttpServer::clearRequests() {
    QMutexLocker lock(&d->mutex);
    d->log.clear();
}

} // namespace wavelux::test
