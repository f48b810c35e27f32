#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace wavelux {

// The audio layer's own callback thread: tasks posted from streaming and network
// threads run here one after the other, with no lock of the layer held, so a
// callback may call back into the layer (even free its own stream).
class CallbackQueue {
public:
    CallbackQueue();
    ~CallbackQueue(); // drops what has not run yet and joins

    void post(std::function<void()> task);
    bool onQueueThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void loop();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace wavelux
