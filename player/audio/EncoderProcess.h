#pragma once

#include "audio/ChildProcess.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace wavelux {

// An external encoder fed a WAV header and 16-bit PCM on its standard input.
// feed() runs on the streaming thread and only queues; a writer thread of its
// own does the blocking writes, so a slow encoder never holds up playback.
// stop() (any thread but the streaming one) closes the input and waits.
// The encoder runs under a UTF-8 locale: its arguments are UTF-8 text.
class EncoderProcess {
public:
    static std::unique_ptr<EncoderProcess> start(const std::vector<std::string>& argv);
    ~EncoderProcess();

    void feed(const float* interleaved, std::size_t frames, int channels, int rate);
    void stop();

    static std::vector<std::uint8_t> wavHeader(int channels, int rate);

private:
    explicit EncoderProcess(ChildProcess child);
    void writerLoop();

    static constexpr std::size_t kMaxQueued = 8u << 20;

    ChildProcess child_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<std::uint8_t>> queue_;
    std::size_t queued_ = 0;
    bool headerQueued_ = false;
    int channels_ = 0;
    int rate_ = 0;
    bool ending_ = false;
    std::thread writer_;
};

} // namespace wavelux
