/*
 * Runs the ICY test server script under python3 as a child process, with its config written as
 * JSON into a temporary folder, and waits for it to report its port. The child's error output is
 * forwarded to the test's own. port_ stays 0 if the config cannot be written, the process does not
 * start, or no "PORT" line comes in time, so ok() is then false. The script logs each request as
 * one JSON line into the same folder, which requests() reads back and requestsFor filters by path.
 * The destructor kills the child and waits for it.
 */
#include "IcyServer.h"

#include "WaitBounds.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>

namespace wavelux::test {

IcyServer::IcyServer(const QJsonObject& config, const QString& script) {
    const QString configPath = dir_.filePath("config.json");
    QFile f(configPath);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(QJsonDocument(config).toJson());
    f.close();
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start("python3", {script, "--config", configPath, "--log",
                               dir_.filePath("requests.jsonl"), "--workdir", dir_.path()});
    if (!process_.waitForStarted(bound::kProcessMs))
        return;
    // It makes its sounds with ffmpeg, then says where it listens.
    const QDeadlineTimer deadline(bound::kProcessMs);
    // The loop shares one deadline across every wait, and ends with port_ still 0 when it runs out
    // or when the process exits; any lines before the PORT line are skipped.
    while (process_.waitForReadyRead(int(deadline.remainingTime()))) {
        while (process_.canReadLine()) {
            const QByteArray line = process_.readLine().trimmed();
            if (line.startsWith("PORT ")) {
                // "PORT 8123" gives mid(5) as "8123", so port_ is 8123.
                port_ = line.mid(5).toInt();
                return;
            }
        }
    }
}

IcyServer::~IcyServer() {
    process_.kill();
    process_.waitForFinished(bound::kProcessMs);
}

QString IcyServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

QJsonArray IcyServer::requests() const {
    QJsonArray all;
    QFile f(dir_.filePath("requests.jsonl"));
    if (!f.open(QIODevice::ReadOnly))
        return all;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        // A line that is not a JSON object is still appended, as an empty object.
        if (!line.isEmpty())
            all.append(QJsonDocument::fromJson(line).object());
    }
    return all;
}

QJsonArray IcyServer::requestsFor(const QString& path) const {
    QJsonArray some;
    for (const auto& r : requests())
        if (r.toObject().value("path").toString() == path)
            some.append(r);
    return some;
}

int ClosedPort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const int port = s.serverPort();
    // The port was just handed out and is freed again here; it is 0 if listen failed.
    s.close();
    return port;
}

} // namespace wavelux::test
