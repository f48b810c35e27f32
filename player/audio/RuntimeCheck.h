#pragma once

#include <string>
#include <vector>

namespace wavelux {

// What the pipeline needs of the installed GStreamer: its version and elements.
class RuntimeCheck {
public:
    // Initialises GStreamer once; false when it cannot start at all.
    static bool initGStreamer();
    // Empty when everything is there, else a message naming what is missing.
    static std::string missing();
    // The element groups checked; one element of each group must exist.
    static const std::vector<std::vector<const char*>>& requiredElements();
};

} // namespace wavelux
