#include "audio/EncoderProcess.h"

#include <algorithm>
#include <utility>

namespace wavelux {

namespace {

constexpr auto kFinishGrace = std::chrono::seconds(10);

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

// The encoder takes mono or stereo, and any rate.
SoundFormat FileFormatFor(const SoundFormat& first) {
    return {first.rate, std::min(first.channels, 2), 0};
}

// What the encoder is sent of `frames` frames of `format`: 16-bit samples in
// the file's format.
std::size_t PcmBytes(std::size_t frames, const SoundFormat& format, const SoundFormat& file) {
    const std::size_t fileFrames =
        (frames * std::size_t(file.rate) + std::size_t(format.rate) - 1) / std::size_t(format.rate);
    return fileFrames * std::size_t(file.channels) * sizeof(std::int16_t);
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

std::unique_ptr<EncoderProcess> EncoderProcess::start(const std::vector<std::string>& argv,
                                                      std::function<void()> queueFull) {
    // The arguments (the title tag among them) are UTF-8 text: the encoder reads
    // them under a UTF-8 locale, whatever the player's own locale is.
    auto child = ChildProcess::start(argv, {"LC_ALL=C.UTF-8"});
    if (!child)
        return nullptr;
    std::unique_ptr<EncoderProcess> encoder(
        new EncoderProcess(std::move(*child), std::move(queueFull)));
    encoder->writer_ = std::thread([e = encoder.get()] { e->writerLoop(); });
    return encoder;
}

EncoderProcess::EncoderProcess(ChildProcess child, std::function<void()> queueFull)
    : child_(std::move(child))
    , queueFull_(std::move(queueFull)) {}

EncoderProcess::~EncoderProcess() {
    stop();
}

void EncoderProcess::feed(const float* interleaved, std::size_t frames, const SoundFormat& format) {
    if (format.channels <= 0 || format.rate <= 0 || frames == 0)
        return;
    Chunk chunk{
        std::vector<float>(interleaved, interleaved + frames * std::size_t(format.channels)),
        format};
    {
        std::lock_guard lock(mutex_);
        if (ending_)
            return;
        if (!fileFormat_)
            fileFormat_ = FileFormatFor(format);
        chunk.pcmBytes = PcmBytes(frames, format, *fileFormat_);
        if (queued_ + chunk.pcmBytes <= kMaxQueued) {
            queued_ += chunk.pcmBytes;
            queue_.push_back(std::move(chunk));
            changed_.notify_one();
            return;
        }
        if (std::exchange(dropped_, true))
            return;
    }
    if (queueFull_)
        queueFull_();
}

void EncoderProcess::stop() {
    bool taking = true;
    {
        std::unique_lock lock(mutex_);
        ending_ = true;
        changed_.notify_one();
        taking = writerEnded_.wait_for(lock, kFinishGrace, [&] { return !writing_; });
    }
    if (!taking) {
        // It took not even what was queued within the grace: a write that waits
        // for it would wait for good.
        std::lock_guard child(childMutex_);
        child_.kill();
    }
    if (writer_.joinable())
        writer_.join();
    child_.finish(kFinishGrace);
}

bool EncoderProcess::write(const Chunk& chunk) {
    std::vector<std::uint8_t> bytes;
    if (!converter_) {
        converter_.emplace(FileFormatFor(chunk.format));
        bytes = wavHeader(converter_->output().channels, converter_->output().rate);
    }
    // A layout that GStreamer cannot convert is left out; the file goes on.
    converter_->convert(chunk.samples.data(),
                        chunk.samples.size() / std::size_t(chunk.format.channels), chunk.format,
                        bytes);
    return bytes.empty() || child_.write(bytes.data(), bytes.size());
}

// The frames the resampler still holds end the file.
void EncoderProcess::writeRest() {
    if (!converter_)
        return;
    std::vector<std::uint8_t> bytes;
    converter_->finish(bytes);
    if (!bytes.empty())
        child_.write(bytes.data(), bytes.size());
}

bool EncoderProcess::writeQueue() {
    for (;;) {
        Chunk chunk;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return ending_ || !queue_.empty(); });
            if (queue_.empty())
                return true;
            chunk = std::move(queue_.front());
            queue_.pop_front();
            queued_ -= chunk.pcmBytes;
        }
        if (!write(chunk))
            return false;
    }
}

// It took no more: it has ended or is ending. Reaped now, not at stop().
void EncoderProcess::reapEnded() {
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
        queued_ = 0;
        ending_ = true;
    }
    {
        std::lock_guard child(childMutex_);
        child_.finish(kFinishGrace);
    }
    ended_ = true;
}

void EncoderProcess::writerLoop() {
    if (writeQueue())
        writeRest(); // ending, and everything queued written
    else
        reapEnded();
    std::lock_guard lock(mutex_);
    writing_ = false;
    writerEnded_.notify_all();
}

} // namespace wavelux
