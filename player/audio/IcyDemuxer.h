#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace wavelux {

// Splits ICY metadata blocks out of a stream's body. Every `metaInterval` audio
// bytes come one length byte and length x 16 bytes of metadata, padded with NULs.
// The text before the padding is handed on byte for byte, with the audio offset
// that it precedes. Blocks of length 0 and repeats of the last text are no change.
// Called by the network thread only.
class IcyDemuxer {
public:
    using AudioSink = std::function<void(const std::uint8_t* data, std::size_t size)>;
    using MetaSink = std::function<void(const std::string& text, std::uint64_t audioOffset)>;

    IcyDemuxer(std::size_t metaInterval, AudioSink audio, MetaSink meta);

    void feed(const std::uint8_t* data, std::size_t size);

    std::uint64_t audioBytes() const { return audioOffset_; }

private:
    enum class State { Audio, Length, Meta };

    void finishBlock();

    std::size_t interval_;
    AudioSink audio_;
    MetaSink meta_;
    State state_;
    std::size_t audioLeft_;
    std::size_t metaLeft_ = 0;
    std::string block_;
    std::string last_;
    std::uint64_t audioOffset_ = 0;
};

} // namespace wavelux
