#pragma once

#include "audio/GstPtr.h"
#include "audio/SoundFormat.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <gst/app/gstappsrc.h>
#include <memory>
#include <mutex>
#include <string>

namespace wavelux {

// One GStreamer pipeline per stream: appsrc (fed from the block buffer) ->
// decodebin -> audioconvert -> audioresample -> F32 -> DSP probe -> volume -> sink.
// Nothing outside the audio layer sees its elements. The hooks run on GStreamer's
// streaming threads (and, for events, on whichever thread posts a bus message);
// they must not change the pipeline's state themselves.
class StreamPipeline {
public:
    enum class Event { Prerolled, Error, Eos, Bitrate, Underrun, Refed };

    struct Hooks {
        // Audio bytes, waiting at most `wait`; 0 when none yet.
        std::function<std::size_t(std::uint8_t*, std::size_t, std::chrono::milliseconds)> read;
        std::function<bool()> drained; // no more bytes will come
        std::function<void(std::uint64_t endOffset)> pushed;
        std::function<void(std::uint64_t offset, std::uint64_t size, std::int64_t pts)> parsed;
        std::function<void(float* samples, std::size_t frames, const SoundFormat& format,
                           std::int64_t pts, std::int64_t duration)>
            dsp;
        std::function<void(Event, long value)> event;
    };

    // `contentType` gives the source caps where it names the format; `sinkDescription`
    // is a gst-launch description of the output (e.g. "autoaudiosink").
    static std::unique_ptr<StreamPipeline> create(const std::string& contentType,
                                                  const std::string& sinkDescription, Hooks hooks,
                                                  std::string& error);
    ~StreamPipeline();
    StreamPipeline(const StreamPipeline&) = delete;
    StreamPipeline& operator=(const StreamPipeline&) = delete;

    bool pause();
    bool play();
    void shutdown(); // to NULL; joins the streaming threads
    void setVolume(double volume);
    // Stream time in ns now playing, -1 unknown. While playing, the sink is
    // asked once a second and the time between is counted on the steady clock:
    // a position query walks the whole pipeline.
    std::int64_t position() const;

    // Caps for appsrc from a Content-Type, empty when it does not name a format we know.
    static std::string capsForContentType(const std::string& contentType);

private:
    StreamPipeline() = default;

    static void onNeedData(GstAppSrc* src, guint length, gpointer self);
    static void onPadAdded(GstElement* decodebin, GstPad* pad, gpointer self);
    static void onDeepElementAdded(GstBin* bin, GstBin* sub, GstElement* element, gpointer self);
    static GstPadProbeReturn onSourceBuffer(GstPad*, GstPadProbeInfo* info, gpointer self);
    static GstPadProbeReturn onParsedBuffer(GstPad*, GstPadProbeInfo* info, gpointer self);
    static GstPadProbeReturn onDspBuffer(GstPad*, GstPadProbeInfo* info, gpointer self);
    static GstPadProbeReturn onDspCaps(GstPad*, GstPadProbeInfo* info, gpointer self);
    static GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer self);

    void handleError(GstMessage* message);
    void handleTag(GstMessage* message);

    Hooks hooks_;
    GstElementPtr pipeline_;
    GstElement* source_ = nullptr;  // owned by pipeline_
    GstElement* convert_ = nullptr; // owned by pipeline_
    GstElement* volume_ = nullptr;  // owned by pipeline_
    std::atomic<bool> flushing_{false};
    bool starved_ = false;        // streaming thread only
    std::uint64_t bytesRead_ = 0; // streaming thread only
    // The format of the DSP stage's input, from its latest caps: a stream may
    // change its rate or layout at any frame. Streaming thread only.
    SoundFormat format_;
    // The last answer of the sink, and when it came; reset by play and pause.
    mutable std::mutex positionMutex_;
    mutable std::int64_t knownPosition_ = -1;
    mutable std::chrono::steady_clock::time_point knownAt_;
    bool playing_ = false; // under positionMutex_
};

} // namespace wavelux
