#pragma once

#include <array>
#include <cstddef>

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

    // Filters every `stride`-th sample of `frames` in place (one channel of
    // interleaved audio). The state stays in locals for the loop: the samples
    // are floats as the state is, so stores to them would force it back to memory.
    void process(float* samples, std::size_t frames, std::size_t stride) {
        if (c_.bypass)
            return;
        const Coefficients c = c_;
        float z1 = z1_, z2 = z2_;
        for (std::size_t i = 0; i < frames; ++i) {
            float& s = samples[i * stride];
            const float x = s;
            // Transposed direct form II: few state variables, good float behaviour.
            const float y = c.b0 * x + z1;
            z1 = c.b1 * x - c.a1 * y + z2;
            z2 = c.b2 * x - c.a2 * y;
            s = y;
        }
        z1_ = z1;
        z2_ = z2;
    }

    // Gain in dB of the filter at `frequency` (for tests and checks).
    static double responseDb(const Coefficients& c, double rate, double frequency);

private:
    Coefficients c_;
    float z1_ = 0, z2_ = 0;
};

} // namespace wavelux
