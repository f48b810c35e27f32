#pragma once

#include <QString>
#include <vector>

namespace wavelux::test {

// "http://127.0.0.1:<port>" on a loopback port where nothing listens.
QString DeadLoopbackAddress();

// A loopback port whose connects never complete: it listens, but its queue of
// connections not yet accepted is kept full, so a client's connect waits until
// its own time-out.
class StalledConnectPort {
public:
    StalledConnectPort();
    ~StalledConnectPort();
    StalledConnectPort(const StalledConnectPort&) = delete;
    StalledConnectPort& operator=(const StalledConnectPort&) = delete;

    bool ok() const { return port_ > 0; }
    QString address() const; // "http://127.0.0.1:<port>/stalled"
    // Connects to this port still waiting for their handshake, the fillers'
    // among them (-1 when the kernel's table cannot be read).
    int pendingConnects() const;

private:
    int listener_ = -1;
    std::vector<int> fillers_;
    int port_ = 0;
};

} // namespace wavelux::test
