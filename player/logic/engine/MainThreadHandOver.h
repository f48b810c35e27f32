#pragma once

#include <QObject>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace wavelux {

// Runs work on the main thread for a worker that waits until it is done.
// Unlike a blocking queued call, the wait can be called off: Cancel() releases
// every waiting worker at once (the work not yet started is dropped), so a
// teardown on the main thread can join workers without deadlocking. Work is
// run only while its worker waits for it: a call given up by Cancel() stays
// dropped even after Reset().
class MainThreadHandOver {
public:
    explicit MainThreadHandOver(QObject* mainThreadContext);

    // Worker threads. Returns false when cancelled before the work had run.
    bool Run(std::function<void()> work);
    // Main thread.
    void Cancel();
    void Reset();

private:
    struct Call;
    void RunOnMainThread(Call& call);

    QObject* context_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool cancelled_ = false;
};

} // namespace wavelux
