#include "logic/engine/MainThreadHandOver.h"

#include <memory>

namespace wavelux {

// One hand-over. The work refers to its worker's stack, so it runs only while
// that worker still waits; a worker that gave up marks its call abandoned, and
// no later Reset() can bring that call back.
struct MainThreadHandOver::Call {
    std::function<void()> work;
    bool started = false;
    bool finished = false;
    bool abandoned = false;
};

MainThreadHandOver::MainThreadHandOver(QObject* mainThreadContext)
    : context_(mainThreadContext) {}

bool MainThreadHandOver::Run(std::function<void()> work) {
    auto call = std::make_shared<Call>();
    call->work = std::move(work);
    {
        std::lock_guard lock(mutex_);
        if (cancelled_)
            return false;
    }
    QMetaObject::invokeMethod(
        context_, [this, call] { RunOnMainThread(*call); }, Qt::QueuedConnection);
    std::unique_lock lock(mutex_);
    // Work that has started is waited for: it may be using this stack.
    done_.wait(lock, [&] { return call->finished || (cancelled_ && !call->started); });
    if (!call->started)
        call->abandoned = true;
    return call->finished;
}

void MainThreadHandOver::RunOnMainThread(Call& call) {
    {
        std::lock_guard lock(mutex_);
        if (call.abandoned || cancelled_)
            return;
        call.started = true;
    }
    try {
        call.work();
    } catch (...) {
        // The work's own failure; its worker is released all the same.
    }
    // Nothing of the worker is held after it may have left.
    call.work = nullptr;
    std::lock_guard lock(mutex_);
    call.finished = true;
    done_.notify_all();
}

void MainThreadHandOver::Cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    done_.notify_all();
}

void MainThreadHandOver::Reset() {
    std::lock_guard lock(mutex_);
    cancelled_ = false;
}

} // namespace wavelux
