#pragma once

#include <array>

namespace wavelux {

// A peaking filter after the RBJ audio-EQ cookbook: bandwidth in octaves (or Q
// when the bandwidth is 0), centre in Hz, gain in dB. One instance per channel.
class PeakingBiquad {
public:
    struct Coefficients {
        float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        bool bypass = true;
    };

    static Coefficients design(double rate, double centre, double bandwidthOctaves, double q,
                               double gainDb);

    void setCoefficients(const Coefficients& c) { c_ = c; }
    void reset() { z1_ = z2_ = 0; }

    float process(float x) {
        if (c_.bypass)
            return x;
        // Transposed direct form II: few state variables, good float behaviour.
        const float y = c_.b0 * x + z1_;
        z1_ = c_.b1 * x - c_.a1 * y + z2_;
        z2_ = c_.b2 * x - c_.a2 * y;
        return y;
    }

    // Gain in dB of the filter at `frequency` (for tests and checks).
    static double responseDb(const Coefficients& c, double rate, double frequency);

private:
    Coefficients c_;
    float z1_ = 0, z2_ = 0;
};

} // namespace wavelux
