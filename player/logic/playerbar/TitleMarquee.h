#pragma once

namespace wavelux {

// One of the two title labels of the marquee: its x inside the title area and
// whether it moves or waits parked on the right.
struct MarqueeLabel {
    int offset = 0;
    bool moving = false;
};

inline constexpr int kMarqueeParked = 210;

// One tick for two labels of width `width`: the moving ones step one pixel
// left; one that has left the area parks; the other enters once the tail of
// the first is near the left side (103 from the first to the second, 130 back).
void StepMarquee(MarqueeLabel& title, MarqueeLabel& title2, int width);

} // namespace wavelux
