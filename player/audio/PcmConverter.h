#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct _GstAudioResampler;

namespace wavelux {

// Turns interleaved float sound of any rate and channel count into 16-bit
// little-endian PCM of one fixed format, so that a file keeps the format it
// started with while its stream changes. Channels are mixed (more to fewer:
// each output channel is the mean of the inputs that fold onto it, stereo to
// mono the mean of both; fewer to more: repeated, mono to stereo on both
// sides), then GStreamer's windowed-sinc resampler brings the rate to the
// file's. Sound already in the file's format is only quantised. One thread.
class PcmConverter {
public:
    PcmConverter(int channels, int rate);
    ~PcmConverter();
    PcmConverter(const PcmConverter&) = delete;
    PcmConverter& operator=(const PcmConverter&) = delete;

    int channels() const { return channels_; }
    int rate() const { return rate_; }

    // Appends the PCM of `frames` frames of `channels` channels at `rate` to `out`.
    void convert(const float* interleaved, std::size_t frames, int channels, int rate,
                 std::vector<std::uint8_t>& out);

private:
    struct ResamplerFree {
        void operator()(_GstAudioResampler* resampler) const;
    };

    const float* mixed(const float* interleaved, std::size_t frames, int channels);
    const float* resampled(const float* samples, std::size_t& frames, int rate);

    int channels_;
    int rate_;
    int resamplerInRate_ = 0;
    std::unique_ptr<_GstAudioResampler, ResamplerFree> resampler_;
    std::vector<float> mixed_;
    std::vector<float> resampled_;
};

} // namespace wavelux
