/*
 * Aliases for std::unique_ptr that give GStreamer objects back when they go out of scope. Full
 * objects are released with gst_object_unref, and mini objects with gst_mini_object_unref.
 */
#pragma once

#include <gst/gst.h>
#include <memory>

namespace wavelux {

struct GstObjectUnref {
    void operator()(gpointer p) const {
        if (p)
            gst_object_unref(p);
    }
};
// Caps and messages are mini objects, not GObjects, so they need this separate deleter.
struct GstMiniObjectUnref {
    void operator()(gpointer p) const {
        if (p)
            gst_mini_object_unref(GST_MINI_OBJECT_CAST(p));
    }
};

using GstElementPtr = std::unique_ptr<GstElement, GstObjectUnref>;
using GstPadPtr = std::unique_ptr<GstPad, GstObjectUnref>;
using GstBusPtr = std::unique_ptr<GstBus, GstObjectUnref>;
using GstCapsPtr = std::unique_ptr<GstCaps, GstMiniObjectUnref>;
using GstMessagePtr = std::unique_ptr<GstMessage, GstMiniObjectUnref>;

} // namespace wavelux
