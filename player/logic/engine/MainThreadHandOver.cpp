#include "logic/engine/MainThreadHandOver.h"

#include <memory>

namespace wavelux {

MainThreadHandOver::MainThreadHandOver(QObject* mainThreadContext)
    : context_(mainThreadContext) {}

bool MainThreadHandOver::Run(std::function<void()> work) {
    struct Call {
        bool finished = false;
        bool ran = false;
    };
    auto call = std::make_shared<Call>();
    {
        std::lock_guard lock(mutex_);
        if (cancelled_)
            return false;
    }
    QMetaObject::invokeMethod(
        context_,
        [this, call, work = std::move(work)] {
            {
                std::lock_guard lock(mutex_);
                if (cancelled_)
                    return;
            }
            work();
            std::lock_guard lock(mutex_);
            call->ran = true;
            call->finished = true;
            done_.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return call->finished || cancelled_; });
    return call->ran;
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
