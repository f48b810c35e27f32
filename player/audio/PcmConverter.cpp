#include "audio/PcmConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gst/audio/audio.h>

namespace wavelux {

void PcmConverter::ResamplerFree::operator()(_GstAudioResampler* resampler) const {
    gst_audio_resampler_free(resampler);
}

PcmConverter::PcmConverter(int channels, int rate)
    : channels_(std::max(channels, 1))
    , rate_(std::max(rate, 1)) {}

PcmConverter::~PcmConverter() = default;

const float* PcmConverter::mixed(const float* in, std::size_t frames, int channels) {
    if (channels == channels_)
        return in;
    mixed_.assign(frames * std::size_t(channels_), 0.0f);
    for (std::size_t f = 0; f < frames; ++f) {
        const float* from = in + f * std::size_t(channels);
        float* to = mixed_.data() + f * std::size_t(channels_);
        if (channels > channels_) {
            for (int c = 0; c < channels; ++c)
                to[c % channels_] += from[c];
            for (int c = 0; c < channels_; ++c) {
                const int folded = (channels - c + channels_ - 1) / channels_;
                to[c] /= float(folded);
            }
        } else {
            for (int c = 0; c < channels_; ++c)
                to[c] = from[c % channels];
        }
    }
    return mixed_.data();
}

const float* PcmConverter::resampled(const float* samples, std::size_t& frames, int rate) {
    if (rate == rate_) {
        resampler_.reset();
        resamplerInRate_ = 0;
        return samples;
    }
    if (!resampler_ || resamplerInRate_ != rate) {
        resampler_.reset(gst_audio_resampler_new(
            GST_AUDIO_RESAMPLER_METHOD_KAISER, GST_AUDIO_RESAMPLER_FLAG_NONE, GST_AUDIO_FORMAT_F32,
            channels_, rate, rate_, nullptr));
        resamplerInRate_ = rate;
        if (!resampler_) {
            frames = 0;
            return samples;
        }
    }
    const gsize out = gst_audio_resampler_get_out_frames(resampler_.get(), frames);
    resampled_.resize(out * std::size_t(channels_));
    // The resampler only reads its input; its signature is not const.
    gpointer in[] = {const_cast<float*>(samples)};
    gpointer to[] = {resampled_.data()};
    gst_audio_resampler_resample(resampler_.get(), in, frames, to, out);
    frames = out;
    return resampled_.data();
}

void PcmConverter::convert(const float* interleaved, std::size_t frames, int channels, int rate,
                           std::vector<std::uint8_t>& out) {
    if (channels <= 0 || rate <= 0 || frames == 0)
        return;
    const float* samples = resampled(mixed(interleaved, frames, channels), frames, rate);
    const std::size_t count = frames * std::size_t(channels_);
    const std::size_t at = out.size();
    out.resize(at + count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        const float s = std::clamp(samples[i], -1.0f, 1.0f);
        const auto v = static_cast<std::int16_t>(std::lrint(s * 32767.0f));
        std::memcpy(&out[at + i * 2], &v, 2); // little-endian host
    }
}

} // namespace wavelux
