/*
 * Keeps the handle tables of the player's audio library and passes each call to the AudioStream
 * behind a handle. Init checks the runtime and probes the output sink. StreamCreateURL opens a
 * stream outside the lock and only then publishes it in streams_, while openings_ lets Free()
 * reach streams that are still opening. Every public call records its outcome in the thread-local
 * lastError through fail() or succeed(), and ErrorGetCode reads it back. Stream events come from
 * streaming threads and are posted to the CallbackQueue, so syncs, downloads and stall handling
 * run on that queue's thread; effects, encoders and syncs have their own handles, map back to a
 * channel and are erased with it.
 */
#include "audio/AudioLibrary.h"

#include "audio/AudioStream.h"
#include "audio/CallbackQueue.h"
#include "audio/GstPtr.h"
#include "audio/RuntimeCheck.h"

#include <algorithm>
#include <cstdlib>

namespace wavelux {

namespace {

// Per-thread, so one thread's failure never overwrites what another thread's ErrorGetCode reads.
thread_local AudioError lastError = AudioError::Ok;

// Records the error for the calling thread and passes the value through, so a method can write
// return fail(error, result) in one step; succeed() resets the error to Ok the same way.
template <class T> T fail(AudioError error, T value) {
    lastError = error;
    return value;
}

template <class T> T succeed(T value) {
    lastError = AudioError::Ok;
    return value;
}

std::string sinkDescription() {
    // An unset or empty variable falls back to autoaudiosink; any other text is used as a
    // GStreamer bin description.
    const char* env = std::getenv("WAVELUX_AUDIO_SINK");
    return env && *env ? env : "autoaudiosink";
}

// Starts the output as far as READY, where audio sinks open their device.
bool outputStarts(const std::string& description) {
    GError* error = nullptr;
    // TRUE asks for ghost pads on the bin's unlinked pads. A parse may report an error and still
    // return a bin, so the error is freed first and only a null bin counts as failure.
    GstElementPtr sink(gst_parse_bin_from_description(description.c_str(), TRUE, &error));
    if (error)
        g_error_free(error);
    if (!sink)
        return false;
    // Takes ownership of the floating reference the parser returns, so the wrapper holds a normal
    // reference.
    gst_object_ref_sink(sink.get());
    const bool ok = gst_element_set_state(sink.get(), GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    // Returned to NULL whatever the result, so the probe leaves no device open.
    gst_element_set_state(sink.get(), GST_STATE_NULL);
    return ok;
}

// Serves both map shapes: for Sync values the requires-clause picks entry.second.channel, and for
// the effect and encoder maps the value itself is the channel.
template <class Map> void eraseForChannel(Map& map, AudioHandle channel) {
    std::erase_if(map, [&](const auto& entry) {
        if constexpr (requires { entry.second.channel; })
            return entry.second.channel == channel;
        else
            return entry.second == channel;
    });
}

} // namespace

AudioLibrary::AudioLibrary()
    : callbacks_(std::make_unique<CallbackQueue>()) {}

// Free() fails harmlessly when the library is not initialised. Resetting the queue in the body
// ends it while mutex_ and the maps, which its posted tasks use, still exist.
AudioLibrary::~AudioLibrary() {
    Free();
    callbacks_.reset();
}

std::string AudioLibrary::CheckRuntime() {
    return RuntimeCheck::missing();
}

bool AudioLibrary::Init(int device, std::uint32_t, std::uint32_t) {
    {
        std::lock_guard lock(mutex_);
        // The lock is not held across the runtime check and the sink probe below.
        if (initialised_)
            return fail(AudioError::Already, false);
    }
    // Only -1 and 1 are accepted; frequency and flags are ignored.
    if (device != -1 && device != 1)
        return fail(AudioError::IllegalParam, false);
    if (!CheckRuntime().empty())
        return fail(AudioError::Missing, false);
    const std::string sink = sinkDescription();
    if (!outputStarts(sink))
        return fail(AudioError::Driver, false);
    std::lock_guard lock(mutex_);
    // The probed description is used by every stream created later.
    sinkDescription_ = sink;
    initialised_ = true;
    return succeed(true);
}

bool AudioLibrary::Free() {
    std::map<AudioHandle, std::shared_ptr<AudioStream>> streams;
    {
        std::lock_guard lock(mutex_);
        if (!initialised_)
            return fail(AudioError::Init, false);
        // Clearing the flag first means a StreamCreateURL that is between open() and publishing
        // sees it and gives up with Init.
        initialised_ = false;
        streams.swap(streams_);
        // Streams still opening are shut down with the rest, which ends their waiting open()
        // early.
        streams.merge(openings_);
        openings_.clear();
        streamFlags_.clear();
        effects_.clear();
        encoders_.clear();
        syncs_.clear();
    }
    // Done outside the lock, so the lock is not held while each stream tears down its pipeline,
    // network source and encoders.
    for (auto& [handle, s] : streams)
        s->shutdown();
    return succeed(true);
}

bool AudioLibrary::SetConfig(AudioConfig option, std::uint32_t value) {
    std::lock_guard lock(mutex_);
    // Values are clamped, not rejected: NetBuffer to at least 1, NetPrebuf to at most 100,
    // NetTimeout to at least 100, so SetConfig(NetTimeout, 20) stores 100. Settings are copied
    // into each stream when it is created, so open streams keep their old values.
    switch (option) {
    case AudioConfig::NetBuffer:
        netBufferMs_ = std::max<std::uint32_t>(value, 1);
        break;
    case AudioConfig::NetPlaylist:
        followPlaylists_ = value != 0;
        break;
    case AudioConfig::NetPrebuf:
        prebuffer_ = std::min<std::uint32_t>(value, 100);
        break;
    case AudioConfig::NetTimeout:
        timeoutMs_ = std::max<std::uint32_t>(value, 100);
        break;
    }
    return succeed(true);
}

std::uint32_t AudioLibrary::GetConfig(AudioConfig option) const {
    std::lock_guard lock(mutex_);
    switch (option) {
    case AudioConfig::NetBuffer:
        return netBufferMs_;
    case AudioConfig::NetPlaylist:
        return followPlaylists_ ? 1 : 0;
    case AudioConfig::NetPrebuf:
        return prebuffer_;
    case AudioConfig::NetTimeout:
        return timeoutMs_;
    }
    // Reached only for a value outside the enum.
    return 0;
}

bool AudioLibrary::SetConfigPtr(AudioConfigText option, const char* text) {
    std::lock_guard lock(mutex_);
    switch (option) {
    case AudioConfigText::NetAgent:
        // A null agent becomes the empty string; a null proxy becomes nullopt.
        agent_ = text ? text : "";
        break;
    case AudioConfigText::NetProxy:
        proxy_ = text ? std::optional<std::string>(text) : std::nullopt;
        break;
    }
    return succeed(true);
}

AudioHandle AudioLibrary::StreamCreateURL(const std::string& url, std::uint32_t offset,
                                          std::uint32_t flags, DownloadCallback download) {
    // Only a start at the beginning of the stream is supported.
    if (offset != 0)
        return fail(AudioError::IllegalParam, AudioHandle{0});
    AudioStream::Setup setup;
    setup.url = url;
    // Headers are forwarded only when the caller both asked for them with kStreamStatus and gave a
    // callback to receive them.
    setup.sendHeaders = (flags & kStreamStatus) && download;
    // Taken before the listener is built, because its callbacks capture it; a handle lost to a
    // failed open is never reused.
    const AudioHandle handle = nextHandle();
    // Each event comes from a streaming thread and is only posted here, so the work runs on the
    // callback thread. The sync, end and stall tasks look the handle up again when they run, so
    // they find nothing for a stream freed in between.
    AudioStream::Listener listener{
        [this, download](std::string headers) {
            // The callback gets the raw header text and a length of 0.
            callbacks_->post(
                [download, headers = std::move(headers)] { download(headers.c_str(), 0); });
        },
        [this, handle] { callbacks_->post([this, handle] { fireSyncs(handle, SyncType::Meta); }); },
        [this, handle] { callbacks_->post([this, handle] { streamEnded(handle); }); },
        [this, handle](bool stalled) {
            callbacks_->post([this, handle, stalled] {
                if (auto s = stream(handle))
                    s->applyStall(stalled);
            });
        }};
    std::shared_ptr<AudioStream> s;
    {
        // Registered under the same lock as the check, so that Free() either
        // comes first (and this fails) or ends this opening too.
        std::lock_guard lock(mutex_);
        if (!initialised_)
            return fail(AudioError::Init, AudioHandle{0});
        // Settings are copied under the lock, so a concurrent SetConfig cannot change them
        // halfway.
        setup.network = {agent_, proxy_, followPlaylists_, static_cast<int>(timeoutMs_)};
        setup.bufferMs = static_cast<int>(netBufferMs_);
        setup.sinkDescription = sinkDescription_;
        s = std::make_shared<AudioStream>(std::move(setup), std::move(listener));
        openings_[handle] = s;
    }
    // Blocks for the whole handshake with no lock held; Free() can still reach the stream through
    // openings_.
    AudioError e = s->open();
    {
        std::lock_guard lock(mutex_);
        openings_.erase(handle);
        // Published only if the open succeeded and no Free() ran while it blocked; the flags are
        // stored beside it for ChannelStop and streamEnded.
        if (e == AudioError::Ok && initialised_) {
            streams_[handle] = std::move(s);
            streamFlags_[handle] = flags;
            return succeed(handle);
        }
        if (!initialised_)
            e = AudioError::Init; // Free() ran meanwhile
    }
    // This stream never became visible.
    s->shutdown();
    return fail(e, AudioHandle{0});
}

AudioError AudioLibrary::ErrorGetCode() {
    return lastError;
}

// Returns a shared copy, so the caller can keep using the stream after the lock is released even
// if it is freed meanwhile; an unknown or 0 handle gives null.
std::shared_ptr<AudioStream> AudioLibrary::stream(AudioHandle handle) const {
    std::lock_guard lock(mutex_);
    const auto it = streams_.find(handle);
    return it == streams_.end() ? nullptr : it->second;
}

std::uint64_t AudioLibrary::StreamGetFilePosition(AudioHandle handle, FilePosition mode) {
    const auto s = stream(handle);
    if (!s)
        return fail(AudioError::Handle, kFilePositionFailed);
    // End returns the buffer's capacity in bytes; any other mode returns the bytes held now.
    return succeed(mode == FilePosition::End ? s->bufferSize() : s->bufferHeld());
}

std::optional<AudioError> AudioLibrary::StreamDownloadEnd(AudioHandle handle) {
    const auto s = stream(handle);
    if (!s)
        return fail(AudioError::Handle, std::optional<AudioError>());
    // A download still running gives nullopt with Ok recorded, which ErrorGetCode tells apart from
    // a bad handle.
    return succeed(s->downloadEnd());
}

bool AudioLibrary::StreamFree(AudioHandle handle) {
    if (!stream(handle))
        return fail(AudioError::Handle, false);
    freeStream(handle);
    return succeed(true);
}

// Erases the stream and everything keyed to it under one lock, so no later lookup finds any of
// them, then shuts the stream down outside the lock.
void AudioLibrary::freeStream(AudioHandle handle) {
    std::shared_ptr<AudioStream> s;
    {
        std::lock_guard lock(mutex_);
        const auto it = streams_.find(handle);
        if (it == streams_.end())
            return;
        s = std::move(it->second);
        streams_.erase(it);
        streamFlags_.erase(handle);
        eraseForChannel(effects_, handle);
        eraseForChannel(encoders_, handle);
        eraseForChannel(syncs_, handle);
    }
    s->shutdown();
}

ActiveState AudioLibrary::ChannelIsActive(AudioHandle channel) {
    const auto s = stream(channel);
    if (!s)
        return fail(AudioError::Handle, ActiveState::Stopped);
    return succeed(s->state());
}

// The second parameter is ignored; play() fails once the stream is closed or ended, or when it has
// no pipeline.
bool AudioLibrary::ChannelPlay(AudioHandle channel, bool) {
    const auto s = stream(channel);
    if (!s)
        return fail(AudioError::Handle, false);
    return s->play() ? succeed(true) : fail(AudioError::NotAvailable, false);
}

bool AudioLibrary::ChannelPause(AudioHandle channel) {
    const auto s = stream(channel);
    if (!s)
        return fail(AudioError::Handle, false);
    return s->pause() ? succeed(true) : fail(AudioError::NotAvailable, false);
}

bool AudioLibrary::ChannelStop(AudioHandle channel) {
    const auto s = stream(channel);
    if (!s)
        return fail(AudioError::Handle, false);
    // A stream without autofree is shut down but keeps its handle, so later calls see it as
    // Stopped until StreamFree.
    bool autofree = false;
    {
        std::lock_guard lock(mutex_);
        const auto it = streamFlags_.find(channel);
        autofree = it != streamFlags_.end() && (it->second & kStreamAutofree);
    }
    if (autofree)
        freeStream(channel);
    else
        s->shutdown();
    return succeed(true);
}

// Runs on the callback thread. A missing flags entry means the stream was already freed, so its
// end is dropped.
void AudioLibrary::streamEnded(AudioHandle channel) {
    std::uint32_t flags = 0;
    {
        std::lock_guard lock(mutex_);
        const auto it = streamFlags_.find(channel);
        if (it == streamFlags_.end())
            return;
        flags = it->second;
    }
    // Before the stream goes, so that its callbacks may still ask it how it ended.
    fireSyncs(channel, SyncType::End);
    if (flags & kStreamAutofree)
        freeStream(channel);
}

bool AudioLibrary::ChannelSetAttribute(AudioHandle channel, ChannelAttribute attribute,
                                       float value) {
    const auto s = stream(channel);
    if (!s)
        return fail(AudioError::Handle, false);
    // value == value is false only for NaN, which is rejected; other values are clamped, so 1.5
    // sets 1.0 and -2 sets 0.
    if (attribute != ChannelAttribute::Volume || !(value == value))
        return fail(AudioError::IllegalParam, false);
    s->setVolume(std::clamp(value, 0.0f, 1.0f));
    return succeed(true);
}

std::int32_t AudioLibrary::ChannelGetData(AudioHandle channel, float* buffer, std::uint32_t flags) {
    const auto s = stream(channel);
    if (!s)
        return fail(AudioError::Handle, std::int32_t{-1});
    // Only the 256-point FFT mode is supported.
    if (flags != kDataFft256 || !buffer)
        return fail(AudioError::IllegalParam, std::int32_t{-1});
    s->spectrum(buffer);
    // The byte count of kFft256Bins floats.
    return succeed(std::int32_t{kFft256Bins * sizeof(float)});
}

std::optional<std::string> AudioLibrary::ChannelGetTags(AudioHandle channel, TagType tags) {
    const auto s = stream(channel);
    if (!s)
        return fail(AudioError::Handle, std::optional<std::string>());
    std::optional<std::string> text;
    // Meta gives the stream's latest metadata and any other type gives the raw headers; empty
    // headers count as none and fail with NotAvailable.
    if (tags == TagType::Meta)
        text = s->meta();
    else if (std::string h = s->headers(); !h.empty())
        text = std::move(h);
    return text ? succeed(text) : fail(AudioError::NotAvailable, text);
}

AudioHandle AudioLibrary::ChannelSetSync(AudioHandle channel, SyncType type, std::uint64_t,
                                         SyncCallback callback) {
    // The position parameter is ignored; only Meta and End syncs exist.
    if (!callback || (type != SyncType::Meta && type != SyncType::End))
        return fail(AudioError::IllegalParam, AudioHandle{0});
    std::lock_guard lock(mutex_);
    const auto it = streams_.find(channel);
    if (it == streams_.end())
        return fail(AudioError::Handle, AudioHandle{0});
    // A stream marks its end before its end's syncs are collected under this
    // lock: an end sync set after that would never fire.
    if (type == SyncType::End && it->second->ended())
        return fail(AudioError::Ended, AudioHandle{0});
    // Sync handles come from the same counter as streams, effects and encoders, so two kinds of
    // object never share a handle.
    const AudioHandle sync = nextHandle();
    syncs_[sync] = Sync{channel, type, std::move(callback)};
    return succeed(sync);
}

void AudioLibrary::fireSyncs(AudioHandle channel, SyncType type) {
    // The due callbacks are copied under the lock and called after it is released, so a callback
    // may call back into the library without deadlock.
    std::vector<std::pair<AudioHandle, SyncCallback>> due;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [handle, sync] : syncs_)
            if (sync.channel == channel && sync.type == type)
                due.emplace_back(handle, sync.callback);
    }
    for (auto& [handle, callback] : due) {
        try {
            // The data argument is always 0.
            callback(handle, channel, 0);
        } catch (...) {
            // A caller's failure stays on the caller's side.
        }
    }
}

AudioHandle AudioLibrary::ChannelSetFX(AudioHandle channel, FxType type, int priority) {
    const auto s = stream(channel);
    if (!s)
        return fail(AudioError::Handle, AudioHandle{0});
    if (type != FxType::PeakEq)
        return fail(AudioError::IllegalParam, AudioHandle{0});
    const AudioHandle fx = nextHandle();
    // Added before registration, because addEffect runs without the library lock; the handle is
    // handed out only if the channel is still held afterwards.
    s->dsp().addEffect(fx, priority);
    std::lock_guard lock(mutex_);
    if (!streams_.contains(channel))
        return fail(AudioError::Handle, AudioHandle{0});
    effects_[fx] = channel;
    return succeed(fx);
}

// Unknown effects map to 0, which stream() never finds because handles start at 1.
AudioHandle AudioLibrary::ChannelOfEffect(AudioHandle fx) {
    std::lock_guard lock(mutex_);
    const auto it = effects_.find(fx);
    return it == effects_.end() ? 0 : it->second;
}

bool AudioLibrary::FXSetParameters(AudioHandle fx, const PeakEqParams& params) {
    const auto s = stream(ChannelOfEffect(fx));
    if (!s)
        return fail(AudioError::Handle, false);
    return s->dsp().setBand(fx, params) ? succeed(true) : fail(AudioError::IllegalParam, false);
}

bool AudioLibrary::FXGetParameters(AudioHandle fx, PeakEqParams& params) {
    const auto s = stream(ChannelOfEffect(fx));
    if (!s)
        return fail(AudioError::Handle, false);
    // params.band is read as the band to look up, then the whole struct is overwritten with that
    // band.
    const auto band = s->dsp().band(fx, params.band);
    if (!band)
        return fail(AudioError::IllegalParam, false);
    params = *band;
    return succeed(true);
}

bool AudioLibrary::ChannelRemoveFX(AudioHandle channel, AudioHandle fx) {
    const auto s = stream(channel);
    if (!s)
        return fail(AudioError::Handle, false);
    {
        std::lock_guard lock(mutex_);
        const auto it = effects_.find(fx);
        // An effect given with the wrong channel fails and neither the map nor the stream changes.
        if (it == effects_.end() || it->second != channel)
            return fail(AudioError::Handle, false);
        effects_.erase(it);
    }
    s->dsp().removeEffect(fx);
    return succeed(true);
}

AudioHandle AudioLibrary::EncodeStart(AudioHandle channel, const std::vector<std::string>& argv,
                                      std::uint32_t, EncodeDropCallback dropped) {
    const auto s = stream(channel);
    if (!s)
        return fail(AudioError::Handle, AudioHandle{0});
    const AudioHandle encoder = nextHandle();
    // Left empty when no callback is given; otherwise the drop report is posted, so it runs on the
    // callback thread and not the streaming thread.
    std::function<void()> queueFull;
    if (dropped)
        queueFull = [this, encoder, dropped = std::move(dropped)] {
            callbacks_->post([encoder, dropped] { dropped(encoder); });
        };
    // Any failure to start or attach the program is reported as FileOpen.
    if (!s->startEncoder(encoder, argv, std::move(queueFull)))
        return fail(AudioError::FileOpen, AudioHandle{0});
    {
        // Only for a stream still held: one freed meanwhile has had its
        // handles erased, and its shutdown may have come before this encoder.
        std::lock_guard lock(mutex_);
        if (const auto it = streams_.find(channel); it != streams_.end() && it->second == s) {
            encoders_[encoder] = channel;
            return succeed(encoder);
        }
    }
    // Stops only this encoder; the stream's other encoders keep running.
    s->stopEncoders(encoder);
    return fail(AudioError::Handle, AudioHandle{0});
}

bool AudioLibrary::EncodeStop(AudioHandle handle) {
    // An encoder handle stops just that encoder. A stream handle erases all of its encoders here
    // and passes nullopt, so the stream stops every one; EncodeStop(channel) with two encoders
    // stops both.
    std::optional<AudioHandle> only;
    AudioHandle channel = handle;
    {
        std::lock_guard lock(mutex_);
        if (const auto it = encoders_.find(handle); it != encoders_.end()) {
            only = handle;
            channel = it->second;
            encoders_.erase(it);
        } else if (streams_.contains(handle)) {
            eraseForChannel(encoders_, handle);
        } else {
            return fail(AudioError::Handle, false);
        }
    }
    // A stream freed after the lock was dropped fails with Handle, since its shutdown stops its
    // encoders.
    const auto s = stream(channel);
    if (!s)
        return fail(AudioError::Handle, false);
    s->stopEncoders(only);
    return succeed(true);
}

ActiveState AudioLibrary::EncodeIsActive(AudioHandle encoder) {
    AudioHandle channel = 0;
    {
        std::lock_guard lock(mutex_);
        const auto it = encoders_.find(encoder);
        if (it == encoders_.end())
            return fail(AudioError::Handle, ActiveState::Stopped);
        channel = it->second;
    }
    const auto s = stream(channel);
    // nullopt when the stream is gone or no longer holds this encoder; both cases are reported as
    // a bad handle.
    const std::optional<bool> ended = s ? s->encoderEnded(encoder) : std::nullopt;
    if (!ended)
        return fail(AudioError::Handle, ActiveState::Stopped);
    return succeed(*ended ? ActiveState::Stopped : ActiveState::Playing);
}

std::size_t AudioLibrary::EncodeCount() const {
    std::lock_guard lock(mutex_);
    return encoders_.size();
}

} // namespace wavelux
