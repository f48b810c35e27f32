#pragma once

#include "audio/AudioTypes.h"
#include "audio/PeakingBiquad.h"

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace wavelux {

// The equaliser part of a stream's DSP stage: peaking-EQ effects, each a set of
// bands, run in priority order over interleaved float samples in place.
// process() runs on the streaming thread; the rest on any thread.
class DspStage {
public:
    void addEffect(AudioHandle fx, int priority);
    bool removeEffect(AudioHandle fx);
    bool hasEffect(AudioHandle fx) const;
    bool setBand(AudioHandle fx, const PeakEqParams& params);
    std::optional<PeakEqParams> band(AudioHandle fx, int band) const;

    void process(float* interleaved, std::size_t frames, int channels, int rate);

private:
    static constexpr int kMaxChannels = 8;

    struct Band {
        PeakEqParams params;
        int designedRate = 0; // 0: coefficients need a new design
        std::array<PeakingBiquad, kMaxChannels> filters;
    };
    struct Effect {
        AudioHandle handle;
        int priority;
        std::map<int, Band> bands;
    };

    Effect* find(AudioHandle fx);
    const Effect* find(AudioHandle fx) const;

    mutable std::mutex mutex_;
    std::vector<Effect> effects_; // highest priority first
};

} // namespace wavelux
