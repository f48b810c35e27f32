/*
 * Builds and drives a GStreamer pipeline. Stream bytes come from the Hooks read callback into
 * appsrc and are decoded by decodebin. The float audio then flows through audioconvert,
 * audioresample, a capsfilter and volume into a sink bin made from a description. Probes report to
 * the hooks the bytes leaving the source, the offset and timestamp of buffers from any parser
 * element, and each float buffer before volume for in-place processing. A sync handler turns bus
 * messages into events on the posting thread. The callbacks hold a raw pointer to the object, so
 * shutdown stops the pipeline before the pointer goes.
 */
#include "audio/StreamPipeline.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <gst/app/gstappsrc.h>
#include <gst/audio/audio.h>
#include <utility>

namespace wavelux {

namespace {

// The size of each appsrc buffer, and also its queue limit.
constexpr std::size_t kReadSize = 4096;
// Each read waits at most this long. With two waits, 100 ms without data while the source is not
// drained reports an underrun.
constexpr std::chrono::milliseconds kReadWait{50};
constexpr int kUnderrunWaits = 2; // this many empty waits in a row while data is due

struct TypeCaps {
    const char* type;
    const char* caps;
};
// Maps declared content types to caps that appsrc announces. Types not listed leave format
// detection to decodebin.
constexpr std::array kTypeCaps = {
    TypeCaps{"audio/mpeg", "audio/mpeg, mpegversion=(int)1"},
    TypeCaps{"audio/mp3", "audio/mpeg, mpegversion=(int)1"},
    TypeCaps{"audio/mpeg3", "audio/mpeg, mpegversion=(int)1"},
    TypeCaps{"audio/x-mpeg", "audio/mpeg, mpegversion=(int)1"},
    TypeCaps{"audio/aac", "audio/mpeg, mpegversion=(int)4"},
    TypeCaps{"audio/aacp", "audio/mpeg, mpegversion=(int)4"},
    TypeCaps{"audio/x-aac", "audio/mpeg, mpegversion=(int)4"},
    TypeCaps{"application/ogg", "application/ogg"},
    TypeCaps{"audio/ogg", "application/ogg"},
    TypeCaps{"audio/x-ogg", "application/ogg"},
};

GstElement* make(const char* factory) {
    return gst_element_factory_make(factory, nullptr);
}

} // namespace

std::string StreamPipeline::capsForContentType(const std::string& contentType) {
    // " Audio/MP3; bitrate=128" keeps "audio/mp3" and maps to MPEG-1 caps. An unknown type gives
    // an empty string, and then no caps are set.
    std::string type = contentType.substr(0, contentType.find(';'));
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    type.erase(0, type.find_first_not_of(" \t"));
    // On all-blank text, npos + 1 wraps to 0 and everything is erased.
    type.erase(type.find_last_not_of(" \t\r") + 1);
    for (const TypeCaps& t : kTypeCaps)
        if (type == t.type)
            return t.caps;
    return {};
}

std::unique_ptr<StreamPipeline> StreamPipeline::create(const std::string& contentType,
                                                       const std::string& sinkDescription,
                                                       Hooks hooks, std::string& error) {
    std::unique_ptr<StreamPipeline> p(new StreamPipeline);
    p->hooks_ = std::move(hooks);
    p->pipeline_.reset(gst_pipeline_new(nullptr));
    // gst_pipeline_new returns a floating reference; sinking it gives pipeline_ a full one.
    gst_object_ref_sink(p->pipeline_.get());
    GstElement* src = make("appsrc");
    GstElement* decode = make("decodebin");
    GstElement* convert = make("audioconvert");
    GstElement* resample = make("audioresample");
    GstElement* filter = make("capsfilter");
    GstElement* volume = make("volume");
    GError* parseError = nullptr;
    // With ghost pads, the parsed sink bin links like a single element. A parse message is kept
    // even when a bin is returned.
    GstElement* sink = gst_parse_bin_from_description(sinkDescription.c_str(), TRUE, &parseError);
    if (parseError) {
        error = parseError->message;
        g_error_free(parseError);
    }
    const std::array<GstElement*, 7> all = {src, decode, convert, resample, filter, volume, sink};
    if (std::any_of(all.begin(), all.end(), [](GstElement* e) { return e == nullptr; })) {
        // Elements that are not yet in a bin are floating, so sinking and then unreffing frees
        // each one.
        for (GstElement* e : all)
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        if (error.empty())
            error = "a pipeline element could not be made";
        return nullptr;
    }
    // The bin takes ownership. source_, convert_ and volume_ below only borrow the elements.
    for (GstElement* e : all)
        gst_bin_add(GST_BIN(p->pipeline_.get()), e);
    p->source_ = src;
    p->convert_ = convert;
    p->volume_ = volume;

    // A byte-format, non-seekable stream source whose queue holds at most one read.
    g_object_set(src, "format", GST_FORMAT_BYTES, "stream-type", GST_APP_STREAM_TYPE_STREAM,
                 "max-bytes", guint64{kReadSize}, nullptr);
    if (const std::string caps = capsForContentType(contentType); !caps.empty()) {
        GstCapsPtr c(gst_caps_from_string(caps.c_str()));
        gst_app_src_set_caps(GST_APP_SRC(src), c.get());
    }
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = &StreamPipeline::onNeedData;
    // The callbacks get p.get() as a raw pointer, with no destroy function.
    gst_app_src_set_callbacks(GST_APP_SRC(src), &callbacks, p.get(), nullptr);

    {
        // Only raw audio is a result; anything else (text taken for audio) fails the decode.
        GstCapsPtr raw(gst_caps_from_string("audio/x-raw"));
        // decodebin exposes pads only for raw audio, so input that is not audio fails the decode.
        g_object_set(decode, "caps", raw.get(), nullptr);
        // Everything after the capsfilter, the dsp probe included, sees interleaved 32-bit floats.
        GstCapsPtr f32(gst_caps_from_string("audio/x-raw, format=(string)F32LE, "
                                            "layout=(string)interleaved"));
        g_object_set(filter, "caps", f32.get(), nullptr);
    }
    // decodebin gets its source pad only once it knows the stream, so its link to audioconvert is
    // made in onPadAdded.
    if (!gst_element_link(src, decode) ||
        !gst_element_link_many(convert, resample, filter, volume, sink, nullptr)) {
        error = "the pipeline elements could not be linked";
        return nullptr;
    }
    g_signal_connect(decode, "pad-added", G_CALLBACK(&StreamPipeline::onPadAdded), p.get());
    // Fires for elements added at any depth, including those decodebin creates inside itself.
    g_signal_connect(p->pipeline_.get(), "deep-element-added",
                     G_CALLBACK(&StreamPipeline::onDeepElementAdded), p.get());

    GstPadPtr srcPad(gst_element_get_static_pad(src, "src"));
    gst_pad_add_probe(srcPad.get(), GST_PAD_PROBE_TYPE_BUFFER, &StreamPipeline::onSourceBuffer,
                      p.get(), nullptr);
    GstPadPtr dspPad(gst_element_get_static_pad(volume, "sink"));
    // Both probes sit on volume's sink pad, so dsp processing happens before the volume is
    // applied.
    gst_pad_add_probe(dspPad.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &StreamPipeline::onDspCaps,
                      p.get(), nullptr);
    gst_pad_add_probe(dspPad.get(), GST_PAD_PROBE_TYPE_BUFFER, &StreamPipeline::onDspBuffer,
                      p.get(), nullptr);

    GstBusPtr bus(gst_element_get_bus(p->pipeline_.get()));
    // Messages are handled synchronously on whichever thread posts them.
    gst_bus_set_sync_handler(bus.get(), &StreamPipeline::onBusMessage, p.get(), nullptr);
    return p;
}

StreamPipeline::~StreamPipeline() {
    shutdown();
}

bool StreamPipeline::pause() {
    {
        std::lock_guard lock(positionMutex_);
        // Clearing the position cache makes the next position() call ask the pipeline.
        playing_ = false;
        knownPosition_ = -1;
    }
    return pipeline_ &&
           gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
}

bool StreamPipeline::play() {
    // An asynchronous state change counts as started; only a failure does not.
    const bool started = pipeline_ && gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) !=
                                          GST_STATE_CHANGE_FAILURE;
    std::lock_guard lock(positionMutex_);
    playing_ = started;
    knownPosition_ = -1;
    return started;
}

void StreamPipeline::shutdown() {
    if (!pipeline_)
        return;
    // Set first, so that a blocked onNeedData loop stops after its current read and does not post
    // end of stream.
    flushing_ = true;
    gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    GstBusPtr bus(gst_element_get_bus(pipeline_.get()));
    // The sync handler is cleared before the last reference to the pipeline goes.
    gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
    // With pipeline_ null, later calls to shutdown do nothing, pause and play return false, and
    // position returns -1.
    pipeline_.reset();
}

void StreamPipeline::setVolume(double volume) {
    if (volume_)
        g_object_set(volume_, "volume", volume, nullptr);
}

std::int64_t StreamPipeline::position() const {
    constexpr auto kAskEvery = std::chrono::seconds(1);
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(positionMutex_);
    // While playing, the last answer is advanced by the clock for up to one second: 5 s known 300
    // ms ago returns 5.3 s without a query.
    if (playing_ && knownPosition_ >= 0 && now - knownAt_ < kAskEvery)
        return knownPosition_ +
               std::chrono::duration_cast<std::chrono::nanoseconds>(now - knownAt_).count();
    gint64 pos = -1;
    // A failed query gives -1.
    if (!pipeline_ || !gst_element_query_position(pipeline_.get(), GST_FORMAT_TIME, &pos))
        pos = -1;
    // A sink that has not started yet answers 0: asked again next time.
    knownPosition_ = pos > 0 ? pos : -1;
    knownAt_ = now;
    return pos;
}

void StreamPipeline::onNeedData(GstAppSrc* src, guint, gpointer self) {
    auto* p = static_cast<StreamPipeline*>(self);
    // A single read fills one kReadSize buffer, which is then trimmed to what came.
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, kReadSize, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    std::size_t got = 0;
    int empty = 0;
    // Waits until data arrives, the hooks report the source drained, or shutdown starts.
    while (!p->flushing_ && got == 0) {
        got = p->hooks_.read(map.data, kReadSize, kReadWait);
        if (got > 0)
            break;
        if (p->hooks_.drained())
            break;
        // Underrun is sent once per dry spell, at the second empty wait in a row. Refed follows
        // when data returns.
        if (++empty == kUnderrunWaits && !p->starved_) {
            p->starved_ = true;
            p->hooks_.event(Event::Underrun, 0);
        }
    }
    gst_buffer_unmap(buffer, &map);
    // No data means end of stream, except during shutdown.
    if (got == 0) {
        gst_buffer_unref(buffer);
        if (!p->flushing_)
            gst_app_src_end_of_stream(src);
        return;
    }
    if (std::exchange(p->starved_, false))
        p->hooks_.event(Event::Refed, 0);
    gst_buffer_set_size(buffer, static_cast<gssize>(got));
    // Offsets count bytes from the start: full reads give 0 to 4096, then 4096 to 8192.
    GST_BUFFER_OFFSET(buffer) = p->bytesRead_;
    p->bytesRead_ += got;
    GST_BUFFER_OFFSET_END(buffer) = p->bytesRead_;
    gst_app_src_push_buffer(src, buffer);
}

void StreamPipeline::onPadAdded(GstElement*, GstPad* pad, gpointer self) {
    auto* p = static_cast<StreamPipeline*>(self);
    GstPadPtr sink(gst_element_get_static_pad(p->convert_, "sink"));
    // Only the first decoded pad is linked; later pads stay unlinked.
    if (!gst_pad_is_linked(sink.get()))
        gst_pad_link(pad, sink.get());
}

void StreamPipeline::onDeepElementAdded(GstBin*, GstBin*, GstElement* element, gpointer self) {
    GstElementFactory* factory = gst_element_get_factory(element);
    const char* klass =
        factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
    // Matches factories whose class contains "Parser", such as "Codec/Parser/Audio". Elements
    // without a static src pad are skipped.
    if (!klass || std::string_view(klass).find("Parser") == std::string_view::npos)
        return;
    GstPadPtr src(gst_element_get_static_pad(element, "src"));
    if (src)
        gst_pad_add_probe(src.get(), GST_PAD_PROBE_TYPE_BUFFER, &StreamPipeline::onParsedBuffer,
                          self, nullptr);
}

GstPadProbeReturn StreamPipeline::onSourceBuffer(GstPad*, GstPadProbeInfo* info, gpointer self) {
    GstBuffer* b = gst_pad_probe_info_get_buffer(info);
    // Reports the end offset, which is the total number of bytes handed on so far.
    if (b && GST_BUFFER_OFFSET_END_IS_VALID(b))
        static_cast<StreamPipeline*>(self)->hooks_.pushed(GST_BUFFER_OFFSET_END(b));
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn StreamPipeline::onParsedBuffer(GstPad*, GstPadProbeInfo* info, gpointer self) {
    GstBuffer* b = gst_pad_probe_info_get_buffer(info);
    // Only buffers with both a byte offset and a timestamp are reported, pairing stream bytes with
    // time.
    if (b && GST_BUFFER_OFFSET_IS_VALID(b) && GST_BUFFER_PTS_IS_VALID(b))
        static_cast<StreamPipeline*>(self)->hooks_.parsed(
            GST_BUFFER_OFFSET(b), gst_buffer_get_size(b),
            static_cast<std::int64_t>(GST_BUFFER_PTS(b)));
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn StreamPipeline::onDspCaps(GstPad*, GstPadProbeInfo* info, gpointer self) {
    auto* p = static_cast<StreamPipeline*>(self);
    GstEvent* event = gst_pad_probe_info_get_event(info);
    // Only caps events change format_; other events pass untouched.
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    GstAudioInfo ai;
    if (caps && gst_audio_info_from_caps(&ai, caps) && GST_AUDIO_INFO_RATE(&ai) > 0 &&
        GST_AUDIO_INFO_CHANNELS(&ai) > 0) {
        // The speakers go with the sound: a recording mixes its channels by them.
        guint64 mask = 0;
        // Unpositioned layouts keep a mask of 0.
        if (!GST_AUDIO_INFO_IS_UNPOSITIONED(&ai))
            gst_audio_channel_positions_to_mask(ai.position, GST_AUDIO_INFO_CHANNELS(&ai), FALSE,
                                                &mask);
        // format_ stays as it was when the caps cannot be read or give no rate or channels.
        p->format_ = {GST_AUDIO_INFO_RATE(&ai), GST_AUDIO_INFO_CHANNELS(&ai), mask};
    }
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn StreamPipeline::onDspBuffer(GstPad*, GstPadProbeInfo* info, gpointer self) {
    auto* p = static_cast<StreamPipeline*>(self);
    GstBuffer* b = gst_pad_probe_info_get_buffer(info);
    // Buffers that arrive before the first usable caps pass on unprocessed.
    if (!b || p->format_.rate == 0)
        return GST_PAD_PROBE_OK;
    // This may copy the buffer. Storing it back makes downstream receive the writable one.
    b = gst_buffer_make_writable(b);
    GST_PAD_PROBE_INFO_DATA(info) = b;
    GstMapInfo map;
    if (!gst_buffer_map(b, &map, GST_MAP_READWRITE))
        return GST_PAD_PROBE_OK;
    // 4096 bytes of stereo are 512 frames, which at 48000 Hz last 512 * 1e9 / 48000 ns, about 10.7
    // ms.
    const std::size_t frames = map.size / (sizeof(float) * std::size_t(p->format_.channels));
    const std::int64_t pts = GST_BUFFER_PTS_IS_VALID(b) ? std::int64_t(GST_BUFFER_PTS(b)) : -1;
    const std::int64_t duration = std::int64_t(frames) * GST_SECOND / p->format_.rate;
    p->hooks_.dsp(reinterpret_cast<float*>(map.data), frames, p->format_, pts, duration);
    gst_buffer_unmap(b, &map);
    return GST_PAD_PROBE_OK;
}

GstBusSyncReply StreamPipeline::onBusMessage(GstBus*, GstMessage* message, gpointer self) {
    auto* p = static_cast<StreamPipeline*>(self);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
        p->handleError(message);
        break;
    case GST_MESSAGE_EOS:
        p->hooks_.event(Event::Eos, 0);
        break;
    case GST_MESSAGE_ASYNC_DONE:
        // Only the pipeline's own async-done means prerolled; those from its children are ignored.
        if (GST_MESSAGE_SRC(message) == GST_OBJECT(p->pipeline_.get()))
            p->hooks_.event(Event::Prerolled, 0);
        break;
    case GST_MESSAGE_TAG:
        p->handleTag(message);
        break;
    default:
        break;
    }
    // A dropped message is ours: it holds its source, and through it the pipeline.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void StreamPipeline::handleError(GstMessage* message) {
    GError* err = nullptr;
    gst_message_parse_error(message, &err, nullptr);
    // Only the error code reaches the hook, and it is 0 when no error was parsed. The domain,
    // message and debug text are dropped.
    const long code = err ? err->code : 0;
    if (err)
        g_error_free(err);
    hooks_.event(Event::Error, code);
}

void StreamPipeline::handleTag(GstMessage* message) {
    GstTagList* tags = nullptr;
    gst_message_parse_tag(message, &tags);
    guint bitrate = 0;
    // The nominal bitrate wins over the measured one, and a bitrate of zero is not reported.
    if (tags &&
        (gst_tag_list_get_uint(tags, GST_TAG_NOMINAL_BITRATE, &bitrate) ||
         gst_tag_list_get_uint(tags, GST_TAG_BITRATE, &bitrate)) &&
        bitrate > 0)
        hooks_.event(Event::Bitrate, static_cast<long>(bitrate));
    // The parsed tag list is a reference owned here.
    if (tags)
        gst_tag_list_unref(tags);
}

} // namespace wavelux
