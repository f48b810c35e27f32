#include "DeadAddress.h"

#include "WaitBounds.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wavelux::test {

namespace {

// Whether the kernel drops the next connect to `listener`: its queue of
// connections not yet accepted holds more than its limit. For a listening
// socket TCP_INFO gives that queue's length and limit.
bool QueueFull(int listener) {
    tcp_info info{};
    socklen_t size = sizeof info;
    return ::getsockopt(listener, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
           info.tcpi_state == TCP_LISTEN && info.tcpi_unacked > info.tcpi_sacked;
}

} // namespace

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
    const QDeadlineTimer deadline(bound::kRequestMs);
    while (!QueueFull(listener_)) {
        if (deadline.hasExpired())
            return;
        QThread::msleep(5);
    }
    port_ = ntohs(address.sin_port);
}

StalledConnectPort::~StalledConnectPort() {
    for (int filler : fillers_)
        ::close(filler);
    if (listener_ >= 0)
        ::close(listener_);
}

int StalledConnectPort::pendingConnects() const {
    // Lines of /proc/net/tcp: "sl local_address rem_address st ...", addresses
    // as hex "address:port", state 02 for SYN_SENT.
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (port_ == 0 || !table.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray remote = ':' + QByteArray::number(port_, 16).toUpper().rightJustified(4, '0');
    int pending = 0;
    table.readLine(); // the heading
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        pending += fields.size() > 3 && fields[2].endsWith(remote) && fields[3] == "02";
    }
    return pending;
}

QString StalledConnectPort::address() const {
    return QStringLiteral("http://127.0.0.1:%1/stalled").arg(port_);
}

} // namespace wavelux::test
