/*
 * Tallies the GStreamer objects made and not freed, using the leaks tracer that GStreamer already
 * runs. The constructor finds the first active tracer of type GstLeaksTracer, keeps its own
 * reference to it and starts its activity tracking; the destructor stops tracking and drops that
 * reference. Each call to Outstanding takes one checkpoint and folds it into running per-type
 * figures. Without the tracer, all three do nothing and Outstanding returns an empty map.
 */
#include "GstObjectTally.h"

#include <cstdlib>
#include <cstring>
#include <gst/gst.h>

namespace wavelux::test {

namespace {

// Adds `step` to the figure of each entry's type.
void Count(const GValue* list, int step, std::map<std::string, int>& net) {
    for (guint i = 0; list && i < gst_value_list_get_size(list); ++i) {
        const GstStructure* entry = gst_value_get_structure(gst_value_list_get_value(list, i));
        const char* type = entry ? gst_structure_get_string(entry, "type-name") : nullptr;
        // A missing structure or an entry without a "type-name" is counted under "?", so it still
        // adds to the figures.
        net[type ? type : "?"] += step;
    }
}

} // namespace

void GstObjectTally::EnableLeakTracer() {
    // No stack traces: they cost a walk for every object made.
    setenv("GST_TRACERS", "leaks(stack-traces-flags=none)", 1);
}

GstObjectTally::GstObjectTally() {
    GList* tracers = gst_tracing_get_active_tracers();
    for (GList* t = tracers; t; t = t->next)
        if (!tracer_ && std::strcmp(G_OBJECT_TYPE_NAME(t->data), "GstLeaksTracer") == 0)
            tracer_ = GST_TRACER(gst_object_ref(t->data));
    // The list holds a reference to each tracer; freeing it with gst_object_unref releases those,
    // while the one kept above holds its own.
    g_list_free_full(tracers, gst_object_unref);
    if (tracer_)
        g_signal_emit_by_name(tracer_, "activity-start-tracking");
}

GstObjectTally::~GstObjectTally() {
    if (!tracer_)
        return;
    g_signal_emit_by_name(tracer_, "activity-stop-tracking");
    gst_object_unref(tracer_);
}

std::map<std::string, int> GstObjectTally::Outstanding() {
    if (!tracer_)
        return {};
    // Each checkpoint lists what happened since the one before.
    GstStructure* checkpoint = nullptr;
    g_signal_emit_by_name(tracer_, "activity-get-checkpoint", &checkpoint);
    if (checkpoint) {
        // net_ outlives each call, so checkpoints that report only what changed since the last one
        // still add up to totals since the start: 3 GstBuffer made by one call and 3 removed by
        // the next leave 0, and the type is left out.
        Count(gst_structure_get_value(checkpoint, "objects-created-list"), 1, net_);
        Count(gst_structure_get_value(checkpoint, "objects-removed-list"), -1, net_);
        gst_structure_free(checkpoint);
    }
    std::map<std::string, int> outstanding;
    for (const auto& [type, figure] : net_)
        if (figure != 0)
            outstanding.emplace(type, figure);
    return outstanding;
}

} // namespace wavelux::test
