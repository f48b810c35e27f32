/*
 * Implements a byte ring guarded by one mutex and one condition variable that each state change
 * signals. write() blocks while the ring is full, read() waits a bounded time for bytes, and
 * finish() and close() wake both sides. head_ and held_ describe the filled region, which may wrap
 * past the ring's end; setCapacity() moves it back to start at index 0.
 */
#include "audio/BlockBuffer.h"

#include <algorithm>
#include <cstring>

namespace wavelux {

namespace {

constexpr long kDefaultBitrate = 128'000;
constexpr std::size_t kMinBuffer = 8 * 1024;
constexpr std::size_t kMaxBuffer = 64u << 20;

} // namespace

std::size_t BlockBuffer::bytesFor(int bufferMs, long bitsPerSecond) {
    if (bitsPerSecond <= 0)
        bitsPerSecond = kDefaultBitrate;
    // Multiplies in 64 bits so a long buffer at a high rate cannot overflow: 5000 ms at 128000
    // bits/s gives 5000*128000/8000 = 80000 bytes. A negative time counts as 0 and so ends at the
    // 8 KiB floor.
    const auto bytes = static_cast<std::uint64_t>(std::max(bufferMs, 0)) *
                       static_cast<std::uint64_t>(bitsPerSecond) / 8000;
    return std::clamp<std::size_t>(static_cast<std::size_t>(bytes), kMinBuffer, kMaxBuffer);
}

BlockBuffer::BlockBuffer(std::size_t capacity)
    : ring_(std::max<std::size_t>(capacity, 1)) {}

void BlockBuffer::setCapacity(std::size_t capacity) {
    std::lock_guard lock(mutex_);
    // Never below held_, so no unread byte is lost, and never 0, so the modulo arithmetic stays
    // defined.
    capacity = std::max({capacity, held_, std::size_t{1}});
    std::vector<std::uint8_t> next(capacity);
    for (std::size_t i = 0; i < held_; ++i)
        next[i] = ring_[(head_ + i) % ring_.size()];
    ring_ = std::move(next);
    head_ = 0;
    // Wakes a writer blocked on a full ring, since the new ring may have room.
    changed_.notify_all();
}

bool BlockBuffer::write(const std::uint8_t* data, std::size_t size) {
    std::unique_lock lock(mutex_);
    while (size > 0) {
        changed_.wait(lock, [&] { return closed_ || held_ < ring_.size(); });
        if (closed_)
            return false;
        const std::size_t tail = (head_ + held_) % ring_.size();
        // Each copy stops at the free space and at the ring's end. With a ring of 10, head 7 and 2
        // held, the tail is 9, so one byte is copied and the next pass wraps to index 0.
        const std::size_t n = std::min({size, ring_.size() - held_, ring_.size() - tail});
        std::memcpy(ring_.data() + tail, data, n);
        held_ += n;
        data += n;
        size -= n;
        changed_.notify_all();
    }
    return !closed_;
}

std::size_t BlockBuffer::read(std::uint8_t* out, std::size_t max, std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // finished_ in the predicate lets a reader of an empty ring return 0 at once at the end
    // instead of after the whole wait.
    changed_.wait_for(lock, wait, [&] { return closed_ || finished_ || held_ > 0; });
    std::size_t done = 0;
    while (done < max && held_ > 0) {
        const std::size_t n = std::min({max - done, held_, ring_.size() - head_});
        std::memcpy(out + done, ring_.data() + head_, n);
        head_ = (head_ + n) % ring_.size();
        held_ -= n;
        done += n;
    }
    readOffset_ += done;
    if (done > 0)
        changed_.notify_all();
    return done;
}

void BlockBuffer::finish() {
    std::lock_guard lock(mutex_);
    finished_ = true;
    changed_.notify_all();
}

void BlockBuffer::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

std::size_t BlockBuffer::capacity() const {
    std::lock_guard lock(mutex_);
    return ring_.size();
}

std::size_t BlockBuffer::held() const {
    std::lock_guard lock(mutex_);
    return held_;
}

bool BlockBuffer::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

bool BlockBuffer::drained() const {
    std::lock_guard lock(mutex_);
    return (finished_ || closed_) && held_ == 0;
}

std::uint64_t BlockBuffer::readOffset() const {
    std::lock_guard lock(mutex_);
    return readOffset_;
}

} // namespace wavelux
