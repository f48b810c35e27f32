#pragma once

#include "audio/ChildProcess.h"
#include "audio/PcmConverter.h"
#include "audio/SoundFormat.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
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
// as ended. An encoder that takes the sound slower than it plays fills its
// queue; what finds no room is dropped, and `queueFull` is called (on the
// streaming thread) at the first drop. stop() waits for the queue to be written
// within the encoder's grace; an encoder that takes nothing more by then is
// killed. The encoder runs under a UTF-8 locale: its arguments are UTF-8 text.
class EncoderProcess {
public:
    static std::unique_ptr<EncoderProcess> start(const std::vector<std::string>& argv,
                                                 std::function<void()> queueFull = {});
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
        std::size_t pcmBytes = 0; // what the encoder is sent of it
    };

    EncoderProcess(ChildProcess child, std::function<void()> queueFull);
    void writerLoop();
    // Writes what is queued until the stop; false once the encoder takes no more.
    bool writeQueue();
    bool write(const Chunk& chunk);
    void writeRest();
    void reapEnded();

    static constexpr std::size_t kMaxQueued = 8u << 20; // bytes of PCM: 47 s of 44.1 kHz stereo

    ChildProcess child_;                    // writer thread, then stop() once it has joined
    std::mutex childMutex_;                 // the writer's reaping, and stop()'s kill
    std::optional<PcmConverter> converter_; // writer thread
    std::function<void()> queueFull_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::condition_variable writerEnded_;
    std::optional<SoundFormat> fileFormat_; // set by the first feed
    std::deque<Chunk> queue_;
    std::size_t queued_ = 0;
    bool ending_ = false;
    bool dropped_ = false;
    bool writing_ = true; // until the writer thread ends
    std::atomic<bool> ended_{false};
    std::thread writer_;
};

} // namespace wavelux
