/*
 * Puts a peak equalizer effect on the engine's current stream, sets each band, and remembers the
 * stream so that later changes reach only that stream.
 */
#include "logic/engine/StreamEqualizer.h"

#include "audio/AudioLibrary.h"
#include "logic/engine/multimedia.h"

namespace wavelux {

void StreamEqualizer::Enable(const EqualizerGains& gainsDb) {
    Disable();
    AudioLibrary& audio = engine_.Audio();
    stream_ = engine_.StreamHandle();
    if (!stream_)
        return;
    fx_ = audio.ChannelSetFX(stream_, FxType::PeakEq, 0);
    // A handle of 0 means no effect was attached; on_ then stays false and no band is set.
    on_ = fx_ != 0;
    for (int band = 0; on_ && band < EqualizerBandCount; ++band)
        Set(band, gainsDb[size_t(band)]);
}

void StreamEqualizer::Disable() {
    if (on_)
        engine_.Audio().ChannelRemoveFX(stream_, fx_);
    on_ = false;
}

void StreamEqualizer::SetBand(int band, float gainDb) {
    // After the engine changes streams, the effect is still on the old one, so band changes are
    // ignored until Enable runs again.
    if (on_ && stream_ == engine_.StreamHandle())
        Set(band, gainDb);
}

void StreamEqualizer::Set(int band, float gainDb) {
    PeakEqParams params;
    params.band = band;
    params.bandwidth = EqualizerBandwidth;
    params.centre = EqualizerCenters[size_t(band)];
    params.gain = gainDb;
    params.channel = kAllChannels;
    engine_.Audio().FXSetParameters(fx_, params);
}

} // namespace wavelux
