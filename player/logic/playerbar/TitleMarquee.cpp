#include "logic/playerbar/TitleMarquee.h"

namespace wavelux {

namespace {

// Moves `label`; hands over to `next` when the tail of `label` passes `handOver`.
void StepLabel(MarqueeLabel& label, MarqueeLabel& next, double width, double handOver) {
    if (!label.moving)
        return;
    label.offset -= 1;
    if (width + label.offset < 0) {
        label.moving = false;
        label.offset = kMarqueeParked;
    }
    if (label.offset < 0 && width + label.offset < handOver)
        next.moving = true;
}

} // namespace

void StepMarquee(MarqueeLabel& title, MarqueeLabel& title2, int width) {
    StepLabel(title, title2, width, 103);
    StepLabel(title2, title, width, 130);
}

} // namespace wavelux
