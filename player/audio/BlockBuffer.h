#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace wavelux {

// The bounded download buffer of one stream: the network thread writes audio
// bytes (blocking while it is full), the pipeline's streaming thread reads them.
// Offsets count audio bytes since the stream began.
class BlockBuffer {
public:
    explicit BlockBuffer(std::size_t capacity);

    // Bytes for `bufferMs` of audio at `bitsPerSecond` (128 kbps when unknown), bounded.
    static std::size_t bytesFor(int bufferMs, long bitsPerSecond);

    // Resizes; keeps what it holds (never shrinks below that).
    void setCapacity(std::size_t capacity);

    // Blocks while full. False once the buffer is closed.
    bool write(const std::uint8_t* data, std::size_t size);
    // Waits up to `wait` for data. 0 means none yet, or the end (see drained()).
    std::size_t read(std::uint8_t* out, std::size_t max, std::chrono::milliseconds wait);

    void finish(); // the writer reached the end of the stream
    void close();  // wakes and ends both sides

    std::size_t capacity() const;
    std::size_t held() const;
    bool finished() const;
    bool drained() const; // finished or closed, and nothing left
    std::uint64_t readOffset() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::uint8_t> ring_;
    std::size_t head_ = 0; // next byte to read
    std::size_t held_ = 0;
    std::uint64_t readOffset_ = 0;
    bool finished_ = false;
    bool closed_ = false;
};

} // namespace wavelux
