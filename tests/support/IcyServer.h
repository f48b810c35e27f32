#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace wavelux::test {

// The project's ICY test server (tools/icyserver) on a free loopback port,
// configured with the JSON of its "sounds" and "routes".
class IcyServer {
public:
    // `script` is tools/icyserver/icyserver.py (see IcyServerScript()).
    IcyServer(const QJsonObject& config, const QString& script);
    ~IcyServer();

    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    QString url(const QString& path) const;
    // Every logged request so far (objects with path, user_agent, headers).
    QJsonArray requests() const;
    QJsonArray requestsFor(const QString& path) const;

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};

#ifdef WAVELUX_TOOLS_SRC
inline QString IcyServerScript() {
    return QStringLiteral(WAVELUX_TOOLS_SRC "/icyserver/icyserver.py");
}
#endif

// A port on loopback that nothing listens on (connections are refused).
int ClosedPort();

} // namespace wavelux::test
