/*
 * Runs posted tasks in order on one thread that the constructor starts. The thread is declared
 * last, so the mutex, condition variable and deque it uses exist before it runs.
 */
#include "audio/CallbackQueue.h"

namespace wavelux {

CallbackQueue::CallbackQueue()
    : thread_([this] { loop(); }) {}

CallbackQueue::~CallbackQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Pending tasks are discarded, not run, and post() drops anything sent after this.
        tasks_.clear();
        changed_.notify_all();
    }
    thread_.join();
}

void CallbackQueue::post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    if (stopping_)
        return;
    tasks_.push_back(std::move(task));
    changed_.notify_one();
}

void CallbackQueue::loop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
            if (stopping_)
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        try {
            // Runs outside the lock, so a task may post further tasks.
            task();
        } catch (...) {
            // A failing callback must not end the thread that serves every stream.
        }
    }
}

} // namespace wavelux
