/*
 * A three-state machine walks the body across calls: interval audio bytes, one length byte, then
 * the metadata block. Any call may end partway through a state, and the next call resumes there.
 */
#include "audio/IcyDemuxer.h"

#include <algorithm>

namespace wavelux {

IcyDemuxer::IcyDemuxer(std::size_t metaInterval, AudioSink audio, MetaSink meta)
    : interval_(metaInterval)
    , audio_(std::move(audio))
    , meta_(std::move(meta))
    , state_(State::Audio)
    , audioLeft_(metaInterval) {}

void IcyDemuxer::feed(const std::uint8_t* data, std::size_t size) {
    // An interval of 0 means the stream has no metadata, so every byte is audio and is only
    // counted.
    if (interval_ == 0) {
        audioOffset_ += size;
        if (size > 0)
            audio_(data, size);
        return;
    }
    while (size > 0) {
        switch (state_) {
        case State::Audio: {
            const std::size_t n = std::min(size, audioLeft_);
            audio_(data, n);
            audioOffset_ += n;
            audioLeft_ -= n;
            data += n;
            size -= n;
            if (audioLeft_ == 0)
                state_ = State::Length;
            break;
        }
        case State::Length:
            // The length byte counts 16-byte units: 2 means a 32-byte block, and 0 means an empty
            // block that is finished at once.
            metaLeft_ = std::size_t{*data} * 16;
            ++data;
            --size;
            block_.clear();
            state_ = State::Meta;
            if (metaLeft_ == 0)
                finishBlock();
            break;
        case State::Meta: {
            const std::size_t n = std::min(size, metaLeft_);
            block_.append(reinterpret_cast<const char*>(data), n);
            metaLeft_ -= n;
            data += n;
            size -= n;
            if (metaLeft_ == 0)
                finishBlock();
            break;
        }
        }
    }
}

void IcyDemuxer::finishBlock() {
    state_ = State::Audio;
    // The audio countdown restarts before the early returns, so empty and repeated blocks still
    // start a new interval.
    audioLeft_ = interval_;
    if (block_.empty())
        return;
    // Text ends at the first NUL. audioOffset_ is the number of audio bytes sent before this
    // block.
    std::string text = block_.substr(0, block_.find('\0'));
    if (text == last_)
        return;
    last_ = text;
    meta_(text, audioOffset_);
}

} // namespace wavelux
