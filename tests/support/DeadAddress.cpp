#include "DeadAddress.h"

#include <QTcpServer>
#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wavelux::test {

QString DeadLoopbackAddress() {
    // A port just handed out and freed again is one that nobody serves.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

StalledConnectPort::StalledConnectPort() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 0) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    // A queue of length 0 holds one connection; a few more make sure it is full.
    for (int i = 0; i < 3; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (filler < 0)
            return;
        fillers_.push_back(filler);
        if (::connect(filler, reinterpret_cast<sockaddr*>(&address), length) != 0 &&
            errno != EINPROGRESS)
            return;
    }
    QThread::msleep(100); // the handshakes that can complete have completed
    port_ = ntohs(address.sin_port);
}

StalledConnectPort::~StalledConnectPort() {
    for (int filler : fillers_)
        ::close(filler);
    if (listener_ >= 0)
        ::close(listener_);
}

QString StalledConnectPort::address() const {
    return QStringLiteral("http://127.0.0.1:%1/stalled").arg(port_);
}

} // namespace wavelux::test
