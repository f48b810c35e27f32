#pragma once

#include "audio/ChildProcess.h"
#include "audio/PcmConverter.h"
#include "audio/SoundFormat.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace wavelux {

// An external encoder fed a WAV header and 16-bit PCM on its standard input.
// feed() runs on the streaming thread and only queues; a writer thread of its
// own converts and does the blocking writes, so a slow encoder never holds up
// playback. The file keeps the rate of the first sound fed and its channels,
// mono or stereo (more are mixed down to stereo: the encoder takes no more);
// later sound of another layout is converted to it. stop() (any thread but the
// streaming one) writes what the converter still holds, closes the input and
// waits. An encoder that stops taking the sound by itself (it exited: a full
// disk, its file's folder gone; or it was killed) is reaped at once and counts
// as ended. The encoder runs under a UTF-8 locale: its arguments are UTF-8 text.
class EncoderProcess {
public:
    static std::unique_ptr<EncoderProcess> start(const std::vector<std::string>& argv);
    ~EncoderProcess();

    void feed(const float* interleaved, std::size_t frames, const SoundFormat& format);
    void stop();
    // True once the encoder has ended by itself, before any stop().
    bool ended() const { return ended_; }

    static std::vector<std::uint8_t> wavHeader(int channels, int rate);

private:
    struct Chunk {
        std::vector<float> samples; // interleaved
        SoundFormat format;
    };

    explicit EncoderProcess(ChildProcess child);
    void writerLoop();
    bool write(const Chunk& chunk);
    void writeRest();

    static constexpr std::size_t kMaxQueued = 8u << 20; // bytes of queued samples

    ChildProcess child_;                    // writer thread, then stop() once it has joined
    std::optional<PcmConverter> converter_; // writer thread
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Chunk> queue_;
    std::size_t queued_ = 0;
    bool ending_ = false;
    std::atomic<bool> ended_{false};
    std::thread writer_;
};

} // namespace wavelux
