#pragma once

#include "audio/SoundFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct _GstAudioConverter;

namespace wavelux {

// Turns interleaved float sound of any layout into 16-bit little-endian PCM
// of one fixed rate and channel count, so that a file keeps the format it
// started with while its stream changes. The work is GStreamer's own
// converter: a mixing matrix by speaker position, its resampler and its
// quantiser. The resampler holds back the last few frames it was given; a
// change of input format and finish() drain them, so that no sound is lost.
// One thread.
class PcmConverter {
public:
    // `output.channels` is 1 or more; its mask is not read (mono or stereo).
    explicit PcmConverter(SoundFormat output);
    ~PcmConverter();
    PcmConverter(const PcmConverter&) = delete;
    PcmConverter& operator=(const PcmConverter&) = delete;

    const SoundFormat& output() const { return output_; }

    // Appends the PCM of `frames` frames of `input` to `out`; nothing for a
    // format that GStreamer cannot convert.
    void convert(const float* interleaved, std::size_t frames, const SoundFormat& input,
                 std::vector<std::uint8_t>& out);
    // Appends what the resampler still holds; the next sound starts afresh.
    void finish(std::vector<std::uint8_t>& out);

private:
    struct ConverterFree {
        void operator()(_GstAudioConverter* converter) const;
    };

    void convertFrom(const SoundFormat& input);
    void run(const float* interleaved, std::size_t frames, std::vector<std::uint8_t>& out);

    SoundFormat output_;
    SoundFormat input_; // of converter_, or the one it could not be made for
    std::unique_ptr<_GstAudioConverter, ConverterFree> converter_;
};

} // namespace wavelux
