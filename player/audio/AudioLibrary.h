#pragma once

#include "audio/AudioTypes.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace wavelux {

class AudioStream;
class CallbackQueue;

// The audio library of the player: streams from internet addresses, played
// through GStreamer with a peaking equaliser, spectrum data, ICY metadata and an
// external encoder. Every method may be called from any thread. Handles are
// 32-bit, never reused, 0 = failure; a call on 0 or on a freed handle fails
// harmlessly. ErrorGetCode answers for the calling thread's last call.
// Callbacks (download, sync) run on the library's own callback thread, never
// under a lock of the library; they may call the library, but not Free().
class AudioLibrary {
public:
    AudioLibrary();
    ~AudioLibrary(); // Free()
    AudioLibrary(const AudioLibrary&) = delete;
    AudioLibrary& operator=(const AudioLibrary&) = delete;

    static constexpr std::uint32_t kVersion = 0x02040000; // high word: 2.4
    static std::uint32_t GetVersion() { return kVersion; }
    // Empty when GStreamer and every element the pipeline needs are present,
    // else a message naming what is missing.
    static std::string CheckRuntime();

    // device -1 = the default output (WAVELUX_AUDIO_SINK, else autoaudiosink). False with
    // Missing when the runtime check fails, Driver when the output does not start.
    bool Init(int device, std::uint32_t frequency, std::uint32_t flags);
    // Frees every stream, effect, sync and encoder; a StreamCreateURL in
    // progress on another thread ends at once and fails.
    bool Free();

    bool SetConfig(AudioConfig option, std::uint32_t value);
    std::uint32_t GetConfig(AudioConfig option) const;
    bool SetConfigPtr(AudioConfigText option, const char* text); // copies; null = none
    bool SetAgent(const std::string& agent) {
        return SetConfigPtr(AudioConfigText::NetAgent, agent.c_str());
    }
    bool SetProxy(const std::optional<std::string>& proxy) {
        return SetConfigPtr(AudioConfigText::NetProxy, proxy ? proxy->c_str() : nullptr);
    }

    // Blocks until the stream's headers have come and its first audio decodes (or the
    // try failed). `offset` must be 0.
    AudioHandle StreamCreateURL(const std::string& url, std::uint32_t offset, std::uint32_t flags,
                                DownloadCallback download);
    static AudioError ErrorGetCode();
    std::uint64_t StreamGetFilePosition(AudioHandle stream, FilePosition mode);
    // How the stream's download ended: none while it runs (or for a bad handle);
    // Ok when the server ended it, Timeout when it stalled, else why it broke.
    std::optional<AudioError> StreamDownloadEnd(AudioHandle stream);
    bool StreamFree(AudioHandle stream); // with its syncs, effects and encoders

    ActiveState ChannelIsActive(AudioHandle channel);
    bool ChannelPlay(AudioHandle channel, bool restart = false);
    bool ChannelPause(AudioHandle channel);
    bool ChannelStop(AudioHandle channel); // the stream ends; an autofree stream is freed
    bool ChannelSetAttribute(AudioHandle channel, ChannelAttribute attribute, float value);
    // With kDataFft256: 128 floats into `buffer`; answers the bytes written (512) or -1.
    std::int32_t ChannelGetData(AudioHandle channel, float* buffer, std::uint32_t flags);
    std::optional<std::string> ChannelGetTags(AudioHandle channel, TagType tags);
    AudioHandle ChannelSetSync(AudioHandle channel, SyncType type, std::uint64_t param,
                               SyncCallback callback);

    AudioHandle ChannelSetFX(AudioHandle channel, FxType type, int priority);
    bool FXSetParameters(AudioHandle fx, const PeakEqParams& params);
    bool FXGetParameters(AudioHandle fx, PeakEqParams& params); // reads band params.band
    bool ChannelRemoveFX(AudioHandle channel, AudioHandle fx);

    // argv[0] names the program (looked up in the running program's folder, then PATH);
    // it gets a WAV header and 16-bit PCM of the stream before the volume on its input.
    // Sound that the program takes slower than it plays is queued within a bound;
    // `dropped` hears of the first sound lost beyond it, on the callback thread. Fails
    // (Handle) when the stream is freed while the program starts.
    AudioHandle EncodeStart(AudioHandle channel, const std::vector<std::string>& argv,
                            std::uint32_t flags, EncodeDropCallback dropped = {});
    bool EncodeStop(AudioHandle channelOrEncoder); // closes the input and waits for the program
    // Playing while the encoder takes the sound; Stopped once it has ended by
    // itself (it could no longer write its file, or was killed: it is reaped
    // by then) or was stopped, and for an unknown handle.
    ActiveState EncodeIsActive(AudioHandle encoder);
    // How many encoder handles the library holds: each is of a stream it holds.
    std::size_t EncodeCount() const;

private:
    // The stream an effect is on, 0 for none.
    AudioHandle ChannelOfEffect(AudioHandle fx);
    struct Sync {
        AudioHandle channel;
        SyncType type;
        SyncCallback callback;
    };

    std::shared_ptr<AudioStream> stream(AudioHandle handle) const;
    AudioHandle nextHandle() { return next_.fetch_add(1); }
    void fireSyncs(AudioHandle channel, SyncType type);
    void streamEnded(AudioHandle channel);
    void freeStream(AudioHandle handle);

    mutable std::mutex mutex_;
    bool initialised_ = false;
    std::uint32_t netBufferMs_ = 5000;
    bool followPlaylists_ = true;
    std::uint32_t prebuffer_ = 75;
    std::uint32_t timeoutMs_ = 5000;
    std::string agent_;
    std::optional<std::string> proxy_;
    std::string sinkDescription_;
    std::map<AudioHandle, std::shared_ptr<AudioStream>> streams_;
    std::map<AudioHandle, std::shared_ptr<AudioStream>> openings_; // not yet handed out
    std::map<AudioHandle, std::uint32_t> streamFlags_;
    std::map<AudioHandle, AudioHandle> effects_;  // effect -> channel
    std::map<AudioHandle, AudioHandle> encoders_; // encoder -> channel
    std::map<AudioHandle, Sync> syncs_;
    std::atomic<AudioHandle> next_{1};
    std::unique_ptr<CallbackQueue> callbacks_;
};

} // namespace wavelux
