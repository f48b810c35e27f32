/*
 * Computes cookbook peaking-filter coefficients, normalised so that a0 is 1, and evaluates their
 * magnitude response on the unit circle.
 */
#include "audio/PeakingBiquad.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace wavelux {

PeakingBiquad::Coefficients PeakingBiquad::design(double rate, double centre,
                                                  double bandwidthOctaves, double q,
                                                  double gainDb) {
    Coefficients c;
    // Any unusable input (no rate, a centre at or above Nyquist, no gain, or neither bandwidth nor
    // Q) returns the default coefficients, which are marked bypass and leave sound unchanged.
    if (rate <= 0 || centre <= 0 || centre >= rate / 2 || gainDb == 0 ||
        (bandwidthOctaves <= 0 && q <= 0))
        return c;
    // The amplitude is the square root of the linear gain: 6 dB gives a of about 1.41.
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2 * std::numbers::pi * centre / rate;
    const double sinW = std::sin(w0);
    const double alpha =
        bandwidthOctaves > 0
            ? sinW * std::sinh(std::numbers::ln2 / 2 * bandwidthOctaves * w0 / sinW)
            : sinW / (2 * q);
    const double a0 = 1 + alpha / a;
    c.b0 = static_cast<float>((1 + alpha * a) / a0);
    c.b1 = static_cast<float>(-2 * std::cos(w0) / a0);
    c.b2 = static_cast<float>((1 - alpha * a) / a0);
    // In a peaking filter a1 and b1 are the same -2cos(w0)/a0 term.
    c.a1 = c.b1;
    c.a2 = static_cast<float>((1 - alpha / a) / a0);
    c.bypass = false;
    return c;
}

double PeakingBiquad::responseDb(const Coefficients& c, double rate, double frequency) {
    if (c.bypass)
        return 0;
    const std::complex<double> z1 =
        std::polar(1.0, -2 * std::numbers::pi * frequency / rate); // z^-1
    const std::complex<double> num = double(c.b0) + double(c.b1) * z1 + double(c.b2) * z1 * z1;
    const std::complex<double> den = 1.0 + double(c.a1) * z1 + double(c.a2) * z1 * z1;
    // At the centre frequency this gives back the gainDb the coefficients were designed with.
    return 20 * std::log10(std::abs(num / den));
}

} // namespace wavelux
