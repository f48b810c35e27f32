#pragma once

#include <map>
#include <string>

struct _GstTracer;

namespace wavelux::test {

// The GStreamer objects (elements, pads, buses, messages, buffers ...) made and
// not yet freed since the tally began, by type name, as GStreamer's own leak
// tracer sees them. The tracer must be named in GST_TRACERS before GStreamer
// starts (EnableLeakTracer); without it the tally is inactive. Main thread.
class GstObjectTally {
public:
    // Sets GST_TRACERS for a GStreamer that has not started yet.
    static void EnableLeakTracer();

    GstObjectTally(); // GStreamer must have started
    ~GstObjectTally();
    GstObjectTally(const GstObjectTally&) = delete;
    GstObjectTally& operator=(const GstObjectTally&) = delete;

    bool active() const { return tracer_ != nullptr; }
    // Made minus freed since the start, for each type whose figure is not 0.
    std::map<std::string, int> Outstanding();

private:
    _GstTracer* tracer_ = nullptr;
    std::map<std::string, int> net_;
};

} // namespace wavelux::test
