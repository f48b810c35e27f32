#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace wavelux::test {

// Keeps the event loop (and with it the loopback servers) running, asleep
// between events: a bench's own work must not load the machine it measures.
inline void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits until `test` holds, asking it every `pollMs`, for `ms` at most.
template <typename Test> bool WaitFor(Test test, int ms, int pollMs = 50) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (test())
            return true;
        Wait(pollMs);
    }
    return test();
}

} // namespace wavelux::test
