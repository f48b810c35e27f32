#include "DeadAddress.h"

#include <QTcpServer>

namespace wavelux::test {

QString DeadLoopbackAddress() {
    // A port just handed out and freed again is one that nobody serves.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

} // namespace wavelux::test
