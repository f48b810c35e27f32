/*
 * Keeps peaking-equaliser effects in a vector sorted by descending priority, each with its bands
 * in a map by index and one filter per channel. Every method takes the one mutex, so process() on
 * the streaming thread sees band changes only between blocks. setBand() only marks a band for
 * redesign; process() then designs its coefficients for the current rate.
 */
#include "audio/DspStage.h"

#include <algorithm>

namespace wavelux {

void DspStage::addEffect(AudioHandle fx, int priority) {
    std::lock_guard lock(mutex_);
    // Inserts before the first lower priority, so equal priorities keep their order of addition:
    // with [5, 3], adding 3 gives [5, 3, 3], and adding 4 then gives [5, 4, 3, 3].
    const auto at = std::find_if(effects_.begin(), effects_.end(),
                                 [&](const Effect& e) { return e.priority < priority; });
    effects_.insert(at, Effect{fx, priority, {}});
}

bool DspStage::removeEffect(AudioHandle fx) {
    std::lock_guard lock(mutex_);
    const auto before = effects_.size();
    std::erase_if(effects_, [&](const Effect& e) { return e.handle == fx; });
    return effects_.size() != before;
}

bool DspStage::hasEffect(AudioHandle fx) const {
    std::lock_guard lock(mutex_);
    return find(fx) != nullptr;
}

bool DspStage::setBand(AudioHandle fx, const PeakEqParams& params) {
    if (params.band < 0 || params.centre <= 0 || params.gain < -15.0f || params.gain > 15.0f ||
        (params.bandwidth <= 0 && params.q <= 0))
        return false;
    std::lock_guard lock(mutex_);
    Effect* effect = find(fx);
    if (!effect)
        return false;
    // operator[] adds the band when the index is new, else replaces its parameters.
    Band& b = effect->bands[params.band];
    b.params = params;
    b.designedRate = 0;
    return true;
}

std::optional<PeakEqParams> DspStage::band(AudioHandle fx, int band) const {
    std::lock_guard lock(mutex_);
    const Effect* effect = find(fx);
    if (!effect)
        return std::nullopt;
    const auto it = effect->bands.find(band);
    if (it == effect->bands.end())
        return std::nullopt;
    return it->second.params;
}

void DspStage::process(float* interleaved, std::size_t frames, int channels, int rate) {
    std::lock_guard lock(mutex_);
    const int filtered = std::min(channels, kMaxChannels);
    for (Effect& effect : effects_) {
        for (auto& [index, b] : effect.bands) {
            // A rate of 0 after setBand(), or a changed stream rate, triggers a redesign; all
            // channel filters of a band get the same coefficients.
            if (b.designedRate != rate) {
                const auto c = PeakingBiquad::design(rate, b.params.centre, b.params.bandwidth,
                                                     b.params.q, b.params.gain);
                for (PeakingBiquad& f : b.filters)
                    f.setCoefficients(c);
                b.designedRate = rate;
            }
            // Channels beyond the eight filters pass through unchanged; a mask of 0b10 filters
            // only channel 1.
            for (int ch = 0; ch < filtered; ++ch) {
                if (b.params.channel != kAllChannels && !(b.params.channel & (1 << ch)))
                    continue;
                b.filters[ch].process(interleaved + ch, frames, std::size_t(channels));
            }
        }
    }
}

DspStage::Effect* DspStage::find(AudioHandle fx) {
    const auto it = std::find_if(effects_.begin(), effects_.end(),
                                 [&](const Effect& e) { return e.handle == fx; });
    return it == effects_.end() ? nullptr : &*it;
}

const DspStage::Effect* DspStage::find(AudioHandle fx) const {
    return const_cast<DspStage*>(this)->find(fx);
}

} // namespace wavelux
