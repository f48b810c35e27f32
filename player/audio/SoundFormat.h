#pragma once

#include <cstdint>

namespace wavelux {

// The layout of interleaved float sound as the pipeline hands it on: rate,
// channel count and the speaker of each channel as the caps' channel mask
// (GStreamer's bits, channels in the order of the bits). A mask of 0 means
// mono or plain stereo for one or two channels, and channels without
// positions for more.
struct SoundFormat {
    int rate = 0;
    int channels = 0;
    std::uint64_t channelMask = 0;

    bool operator==(const SoundFormat&) const = default;
};

} // namespace wavelux
