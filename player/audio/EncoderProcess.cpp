#include "audio/EncoderProcess.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace wavelux {

namespace {

void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
}
void putTag(std::vector<std::uint8_t>& v, const char* tag) {
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<std::uint8_t>(tag[i]));
}

} // namespace

std::vector<std::uint8_t> EncoderProcess::wavHeader(int channels, int rate) {
    // The length is unknown while streaming; the largest sizes tell the reader to read to the end.
    std::vector<std::uint8_t> h;
    putTag(h, "RIFF");
    put32(h, 0xFFFFFFFFu);
    putTag(h, "WAVE");
    putTag(h, "fmt ");
    put32(h, 16);
    put16(h, 1);
    put16(h, static_cast<std::uint16_t>(channels));
    put32(h, static_cast<std::uint32_t>(rate));
    put32(h, static_cast<std::uint32_t>(rate * channels * 2));
    put16(h, static_cast<std::uint16_t>(channels * 2));
    put16(h, 16);
    putTag(h, "data");
    put32(h, 0xFFFFFFFFu);
    return h;
}

std::unique_ptr<EncoderProcess> EncoderProcess::start(const std::vector<std::string>& argv) {
    // The arguments (the title tag among them) are UTF-8 text: the encoder reads
    // them under a UTF-8 locale, whatever the player's own locale is.
    auto child = ChildProcess::start(argv, {"LC_ALL=C.UTF-8"});
    if (!child)
        return nullptr;
    std::unique_ptr<EncoderProcess> encoder(new EncoderProcess(std::move(*child)));
    encoder->writer_ = std::thread([e = encoder.get()] { e->writerLoop(); });
    return encoder;
}

EncoderProcess::EncoderProcess(ChildProcess child)
    : child_(std::move(child)) {}

EncoderProcess::~EncoderProcess() {
    stop();
}

void EncoderProcess::feed(const float* interleaved, std::size_t frames, int channels, int rate) {
    std::vector<std::uint8_t> pcm(frames * channels * 2);
    for (std::size_t i = 0; i < frames * channels; ++i) {
        const float s = std::clamp(interleaved[i], -1.0f, 1.0f);
        const auto v = static_cast<std::int16_t>(std::lrint(s * 32767.0f));
        std::memcpy(&pcm[i * 2], &v, 2); // little-endian host
    }
    std::lock_guard lock(mutex_);
    if (ending_)
        return;
    if (!headerQueued_) {
        channels_ = channels;
        rate_ = rate;
        auto header = wavHeader(channels, rate);
        queued_ += header.size();
        queue_.push_back(std::move(header));
        headerQueued_ = true;
    }
    // The WAV format is fixed by its header; later format changes are not representable.
    if (channels != channels_ || rate != rate_ || queued_ + pcm.size() > kMaxQueued)
        return;
    queued_ += pcm.size();
    queue_.push_back(std::move(pcm));
    changed_.notify_one();
}

void EncoderProcess::stop() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
        changed_.notify_one();
    }
    if (writer_.joinable())
        writer_.join();
    child_.finish(std::chrono::seconds(10));
}

void EncoderProcess::writerLoop() {
    for (;;) {
        std::vector<std::uint8_t> chunk;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return ending_ || !queue_.empty(); });
            if (queue_.empty())
                return; // ending, and everything written
            chunk = std::move(queue_.front());
            queue_.pop_front();
            queued_ -= chunk.size();
        }
        if (!child_.write(chunk.data(), chunk.size())) {
            std::lock_guard lock(mutex_);
            queue_.clear();
            queued_ = 0;
            ending_ = true;
            return;
        }
    }
}

} // namespace wavelux
