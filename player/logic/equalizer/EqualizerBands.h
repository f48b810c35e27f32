#pragma once

#include <array>

namespace wavelux {

inline constexpr int EqualizerBandCount = 10;

// Centre of each band in Hz, band 0 to 9.
inline constexpr std::array<float, EqualizerBandCount> EqualizerCenters = {
    60, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000};

// Bandwidth of every band, in octaves.
inline constexpr float EqualizerBandwidth = 0.45f;

// Slider range of a band; the middle is flat.
inline constexpr int EqualizerSliderMinimum = 0;
inline constexpr int EqualizerSliderMaximum = 30;
inline constexpr int EqualizerSliderFlat = 15;

// The slider runs from +15 dB at the top (0) to -15 dB at the bottom (30).
inline constexpr float BandGainDb(double sliderValue) {
    return float(EqualizerSliderFlat - sliderValue);
}

using EqualizerGains = std::array<float, EqualizerBandCount>;

// What the equaliser controls act on: the peaking effect on the current
// stream, implemented by the playback engine. Calls without a stream do
// nothing. Main thread.
class EqualizerTarget {
public:
    virtual ~EqualizerTarget() = default;
    // Puts a fresh effect on the current stream with every band at its gain;
    // a stream carries at most one.
    virtual void Enable(const EqualizerGains& gainsDb) = 0;
    // Removes the effect, so the sound is flat again.
    virtual void Disable() = 0;
    // Sets one band (0 to 9) of the effect.
    virtual void SetBand(int band, float gainDb) = 0;
};

} // namespace wavelux
