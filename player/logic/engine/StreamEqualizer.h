#pragma once

#include "audio/AudioTypes.h"
#include "logic/equalizer/EqualizerBands.h"

namespace wavelux {

class PlaybackEngine;

// The equaliser on the engine's current stream: one peaking effect with ten
// bands. Enabling again first removes the effect already there, so a stream
// never carries two. Main thread.
class StreamEqualizer : public EqualizerTarget {
public:
    explicit StreamEqualizer(PlaybackEngine& engine)
        : engine_(engine) {}

    void Enable(const EqualizerGains& gainsDb) override;
    void Disable() override;
    void SetBand(int band, float gainDb) override;

    // The effect handle; it keeps its last value once the effect is gone.
    AudioHandle EqualizerFx() const { return fx_; }

private:
    void Set(int band, float gainDb);

    PlaybackEngine& engine_;
    AudioHandle fx_ = 0;
    AudioHandle stream_ = 0; // the stream the effect is on
    bool on_ = false;
};

} // namespace wavelux
