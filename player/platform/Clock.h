#pragma once

#include "platform/ProcessWide.h"

#include <QDateTime>

namespace wavelux {

// The local date and time. Main thread.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
};

class SystemClock : public Clock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

// For tests: time stands still until it is set or advanced.
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime now = QDateTime::currentDateTime())
        : now_(std::move(now)) {}
    QDateTime Now() const override { return now_; }
    void Set(const QDateTime& now) { now_ = now; }
    void AdvanceSeconds(qint64 seconds) { now_ = now_.addSecs(seconds); }

private:
    QDateTime now_;
};

template <> inline Clock& DefaultInstance<Clock>() {
    static SystemClock clock;
    return clock;
}
inline Clock& CurrentClock() {
    return Current<Clock>();
}

} // namespace wavelux
