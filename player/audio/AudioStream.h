#pragma once

#include "audio/AudioTypes.h"
#include "audio/BlockBuffer.h"
#include "audio/DspStage.h"
#include "audio/EncoderProcess.h"
#include "audio/MetaTimeline.h"
#include "audio/NetworkSource.h"
#include "audio/SpectrumAnalyser.h"
#include "audio/StreamPipeline.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace wavelux {

// One internet stream: network source -> block buffer -> pipeline with the DSP
// stage, spectrum tap and encoders. Its control methods run on any caller thread
// (the library serialises nothing for them); its hooks run on the network and
// streaming threads and only hand events to `Listener`, which posts them to the
// library's callback thread.
class AudioStream {
public:
    struct Setup {
        std::string url;
        NetworkOptions network;
        int bufferMs = 5000;
        bool sendHeaders = false; // download callback gets the headers
        std::string sinkDescription;
    };
    struct Listener {
        std::function<void(std::string headers)> headersArrived; // network thread
        std::function<void()> metaReached;                       // streaming thread
        std::function<void()> ended;                             // any thread
        std::function<void(bool stalled)> stallChanged;          // any thread
    };

    AudioStream(Setup setup, Listener listener);
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // Connects and decodes the first audio; blocks up to the time-out.
    AudioError open();
    void shutdown(); // idempotent; stops everything and joins its threads

    bool play();
    bool pause();
    ActiveState state() const;
    // Its sound ended or broke after it had opened.
    bool ended() const { return ended_; }
    void setVolume(float volume);
    std::uint64_t bufferSize() const;
    std::uint64_t bufferHeld() const;
    bool spectrum(float* out) const;
    std::optional<std::string> meta() const { return timeline_.current(); }
    std::string headers() const;
    // None while the download runs; else how it ended (Ok: the server ended it).
    std::optional<AudioError> downloadEnd() const;
    MetaTimeline::Pending pendingMeta() const { return timeline_.pending(); }

    DspStage& dsp() { return dsp_; }

    // Refused once the stream is shut down or has ended. `queueFull` as for
    // EncoderProcess::start().
    bool startEncoder(AudioHandle handle, const std::vector<std::string>& argv,
                      std::function<void()> queueFull = {});
    bool stopEncoders(std::optional<AudioHandle> only = std::nullopt);
    // None when no encoder of that handle runs on this stream; else whether
    // it has ended by itself.
    std::optional<bool> encoderEnded(AudioHandle handle);

    // The library's callback thread calls these for the stall events it was given.
    void applyStall(bool stalled);

private:
    enum class User { Idle, Playing, Paused, Stopped };

    void onHeaders(const StreamHeaders& h);
    bool onAudio(const std::uint8_t* data, std::size_t size);
    void onNetworkEnd(AudioError result);
    void onPipelineEvent(StreamPipeline::Event event, long value);
    void onDsp(float* samples, std::size_t frames, const SoundFormat& format, std::int64_t pts,
               std::int64_t duration);

    Setup setup_;
    Listener listener_;
    BlockBuffer buffer_{1};
    MetaTimeline timeline_;
    DspStage dsp_;
    SpectrumAnalyser spectrum_;

    // Open handshake, filled by the hooks.
    mutable std::mutex openMutex_;
    std::condition_variable openChanged_;
    std::optional<StreamHeaders> headers_;
    std::optional<AudioError> networkEnd_;
    bool prerolled_ = false;
    bool pipelineFailed_ = false;
    long bitrate_ = 0;

    mutable std::mutex controlMutex_; // pipeline_, net_, changes of user_
    std::unique_ptr<NetworkSource> net_;
    std::unique_ptr<StreamPipeline> pipeline_;
    std::atomic<User> user_{User::Idle};
    float volume_ = 1.0f;

    std::mutex encoderMutex_;
    std::vector<std::pair<AudioHandle, std::unique_ptr<EncoderProcess>>> encoders_;

    std::atomic<std::size_t> metaInterval_{0};
    std::atomic<bool> decoded_{false};
    std::atomic<bool> stalled_{false};
    std::atomic<bool> ended_{false};
    std::atomic<bool> resumeAsked_{false};
    std::atomic<bool> closed_{false};
};

} // namespace wavelux
