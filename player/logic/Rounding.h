#pragma once

#include <cmath>

namespace wavelux {

// Nearest whole number, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4),
// whatever the floating-point rounding mode happens to be.
inline double RoundHalfEven(double value) {
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction > 0.5)
        return floor + 1;
    if (fraction < 0.5)
        return floor;
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

} // namespace wavelux
