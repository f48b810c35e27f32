#pragma once

#include "logic/Rounding.h"

namespace wavelux {

// The network buffer that the buffer slider (1 to 5) selects, and the text of
// its label.
struct BufferStep {
    int seconds;
    const char* label;
};

inline BufferStep BufferStepFor(double sliderValue) {
    static constexpr BufferStep kSteps[] = {
        {5, "05"}, {15, "15"}, {30, "30"}, {45, "45"}, {64, "64"}};
    const double step = RoundHalfEven(sliderValue);
    return step >= 1 && step <= 5 ? kSteps[int(step) - 1] : kSteps[0];
}

} // namespace wavelux
