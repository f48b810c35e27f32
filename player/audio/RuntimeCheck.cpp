/*
 * Starts GStreamer once per process and reports, in one message, whether its version and the
 * elements the pipeline is built from are installed. Starting it also raises the preferred
 * decoders' ranks. missing() goes through initGStreamer before it asks the registry anything.
 */
#include "audio/RuntimeCheck.h"

#include "audio/GstPtr.h"

#include <array>
#include <cstdlib>
#include <mutex>

namespace wavelux {

namespace {

// The major version must equal this exactly; the minor must be at least kMinMinor.
constexpr unsigned kMinMajor = 1;
constexpr unsigned kMinMinor = 22;

// Decoders that win over equally ranked ones: libav's MP3 decoder would load
// its whole codec, format and filter stack (about 30 MB resident), mpg123 only
// itself. The ranks change in this process's registry only.
constexpr std::array kPreferredDecoders = {"mpg123audiodec"};

void preferDecoders() {
    for (const char* name : kPreferredDecoders) {
        // The lookup returns a reference, which GstObjectUnref drops. A plugin that is not
        // installed is skipped.
        std::unique_ptr<GstPluginFeature, GstObjectUnref> feature(
            gst_registry_lookup_feature(gst_registry_get(), name));
        // A rank already at or above primary is left as it is.
        if (feature && gst_plugin_feature_get_rank(feature.get()) < GST_RANK_PRIMARY)
            gst_plugin_feature_set_rank(feature.get(), GST_RANK_PRIMARY);
    }
}

} // namespace

bool RuntimeCheck::initGStreamer() {
    static std::once_flag once;
    static bool ok = false;
    // A failed start is cached as well: later calls return false without trying again.
    std::call_once(once, [] {
        ok = gst_init_check(nullptr, nullptr, nullptr);
        if (ok)
            preferDecoders();
    });
    return ok;
}

const std::vector<std::vector<const char*>>& RuntimeCheck::requiredElements() {
    static const std::vector<std::vector<const char*>> groups = {
        {"appsrc"},
        {"decodebin"},
        {"typefind"},
        {"audioconvert"},
        {"audioresample"},
        {"capsfilter"},
        {"volume"},
        {"mpegaudioparse"},
        {"mpg123audiodec", "avdec_mp3"},
        {"aacparse"},
        {"avdec_aac", "fdkaacdec", "faad"},
        {"oggdemux"},
        {"vorbisdec"},
    };
    return groups;
}

std::string RuntimeCheck::missing() {
    if (!initGStreamer())
        return "GStreamer could not be started";
    guint major = 0, minor = 0, micro = 0, nano = 0;
    gst_version(&major, &minor, &micro, &nano);
    if (major != kMinMajor || minor < kMinMinor)
        return "GStreamer " + std::to_string(kMinMajor) + "." + std::to_string(kMinMinor) +
               " or newer is needed, found " + std::to_string(major) + "." + std::to_string(minor) +
               "." + std::to_string(micro);
    std::string absent;
    // This is a copy, so the autoaudiosink group added below never reaches the shared static list.
    auto groups = requiredElements();
    const char* sink = std::getenv("WAVELUX_AUDIO_SINK");
    // autoaudiosink is required only when the environment names no sink.
    if (!sink || !*sink)
        groups.push_back({"autoaudiosink"});
    for (const auto& group : groups) {
        bool found = false;
        for (const char* name : group) {
            std::unique_ptr<GstElementFactory, GstObjectUnref> f(gst_element_factory_find(name));
            // Every name in a group is looked up, and each factory reference is released at once.
            found = found || f != nullptr;
        }
        if (found)
            continue;
        if (!absent.empty())
            absent += ", ";
        // Alternatives are joined with " or " and groups with ", ", as in "Missing GStreamer
        // elements: vorbisdec, avdec_aac or fdkaacdec or faad".
        for (std::size_t i = 0; i < group.size(); ++i)
            absent += (i ? " or " : "") + std::string(group[i]);
    }
    return absent.empty() ? std::string() : "Missing GStreamer elements: " + absent;
}

} // namespace wavelux
