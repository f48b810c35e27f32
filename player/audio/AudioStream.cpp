/*
 * Plays one internet stream. A NetworkSource writes the download into buffer_, and a
 * StreamPipeline reads it back, decodes it and hands each decoded block to onDsp, which runs the
 * equaliser, feeds the spectrum and the encoders and reports metadata reached. open() is a
 * two-stage handshake on openMutex_ and openChanged_: it waits for headers or the end of the
 * download, then builds and prerolls the pipeline and waits until audio decodes, and shutdown()
 * wakes either wait. controlMutex_ guards the pipeline, the source and the play state, and
 * encoderMutex_ guards the encoder list. Stalls go through the listener: an underrun asks for a
 * pause, and refilling to half the buffer asks for the resume that applyStall carries out.
 */
#include "audio/AudioStream.h"

#include <algorithm>

namespace wavelux {

namespace {

// onAudio writes in pieces of this size so the resume check runs between pieces and not just once
// per network chunk.
constexpr std::size_t kWritePiece = 4096;

} // namespace

AudioStream::AudioStream(Setup setup, Listener listener)
    : setup_(std::move(setup))
    , listener_(std::move(listener)) {
    // Sized with a bitrate of 0 until the headers or the decoder report one.
    buffer_.setCapacity(BlockBuffer::bytesFor(setup_.bufferMs, 0));
}

AudioStream::~AudioStream() {
    shutdown();
}

AudioError AudioStream::open() {
    // At least 100 ms whatever the setting; with 5000 ms the headers get up to 10 s and the first
    // decoded audio up to 5 s more.
    const auto timeout = std::chrono::milliseconds(std::max(setup_.network.timeoutMs, 100));
    {
        // Creating and starting the source under controlMutex_ means shutdown(), which takes net_
        // under the same lock, either finds the source or makes this return Init.
        std::lock_guard lock(controlMutex_);
        if (closed_)
            return AudioError::Init;
        net_ = std::make_unique<NetworkSource>(
            setup_.url, setup_.network,
            NetworkSource::Events{
                [this](const StreamHeaders& h) { onHeaders(h); },
                [this](const std::uint8_t* d, std::size_t n) { return onAudio(d, n); },
                [this](const std::string& text, std::uint64_t offset) {
                    timeline_.add(offset, text, offset <= metaInterval_.load());
                },
                [this](AudioError e) {
                    onNetworkEnd(e);
                }});
        net_->start();
    }
    std::unique_lock lock(openMutex_);
    // The connect time-out is libcurl's; this bounds a server that accepts and
    // says nothing. A shutdown ends either wait at once.
    if (!openChanged_.wait_for(lock, timeout * 2, [&] {
            return closed_ || headers_.has_value() || networkEnd_.has_value();
        }))
        return AudioError::Timeout;
    if (closed_)
        return AudioError::Init;
    // A download that ended cleanly without sending headers is reported as FileForm; any other end
    // is reported as its own error.
    if (!headers_)
        return *networkEnd_ == AudioError::Ok ? AudioError::FileForm : *networkEnd_;
    // Copied before the lock is dropped, because headers_ is guarded by openMutex_.
    const std::string contentType = headers_->contentType;
    lock.unlock();

    std::string error;
    // Built with no lock held; its hooks read the buffer and report frames, decoded blocks and
    // events back into this stream.
    auto pipeline = StreamPipeline::create(
        contentType, setup_.sinkDescription,
        StreamPipeline::Hooks{
            [this](std::uint8_t* out, std::size_t max, std::chrono::milliseconds wait) {
                return buffer_.read(out, max, wait);
            },
            [this] { return buffer_.drained(); },
            [this](std::uint64_t end) { timeline_.bytesPushed(end); },
            [this](std::uint64_t offset, std::uint64_t size, std::int64_t pts) {
                timeline_.parsedFrame(offset, size, pts);
            },
            [this](float* s, std::size_t frames, const SoundFormat& format, std::int64_t pts,
                   std::int64_t duration) { onDsp(s, frames, format, pts, duration); },
            [this](StreamPipeline::Event e, long value) {
                onPipelineEvent(e, value);
            }},
        error);
    if (!pipeline)
        return AudioError::Driver;
    {
        std::lock_guard control(controlMutex_);
        if (closed_)
            return AudioError::Init; // the new pipeline goes when open() returns
        pipeline_ = std::move(pipeline);
        // Applies any volume set before the pipeline existed, which setVolume could only store.
        pipeline_->setVolume(volume_);
        // Pausing prerolls the pipeline without playing; playback waits for play().
        if (!pipeline_->pause())
            return AudioError::Driver;
    }
    lock.lock();
    // Settles on preroll or a pipeline failure, or when the download has ended and been read out
    // without one decoded block, since then nothing more can happen.
    const bool settled = openChanged_.wait_for(lock, timeout, [&] {
        return closed_ || prerolled_ || pipelineFailed_ ||
               (networkEnd_ && !decoded_ && buffer_.drained());
    });
    if (closed_)
        return AudioError::Init;
    if (!settled)
        return AudioError::Timeout;
    // A download error is reported ahead of the pipeline's failure; otherwise the result is
    // Format.
    if (pipelineFailed_ || !prerolled_ || !decoded_)
        return networkEnd_ && *networkEnd_ != AudioError::Ok ? *networkEnd_ : AudioError::Format;
    // The decoder's bitrate resizes the buffer only when the headers gave none.
    if (headers_->bitrateKbps <= 0 && bitrate_ > 0)
        buffer_.setCapacity(BlockBuffer::bytesFor(setup_.bufferMs, bitrate_));
    return AudioError::Ok;
}

void AudioStream::shutdown() {
    {
        // Under the lock of the open handshake, so that a waiting open() sees it.
        std::lock_guard lock(openMutex_);
        // The exchange makes shutdown run once; a second call, such as the destructor after the
        // library's call, returns here.
        if (closed_.exchange(true))
            return;
        openChanged_.notify_all();
    }
    buffer_.close();
    // The pipeline and source are moved out under controlMutex_ and destroyed after it is
    // released, so their teardown does not hold the lock that play(), pause(), setVolume() and
    // spectrum() wait on.
    std::unique_ptr<StreamPipeline> pipeline;
    std::unique_ptr<NetworkSource> net;
    {
        std::lock_guard lock(controlMutex_);
        user_ = User::Stopped;
        pipeline = std::move(pipeline_);
        net = std::move(net_);
    }
    // The pipeline goes before the source that fills its buffer.
    pipeline.reset();
    net.reset();
    // Every encoder of the stream is stopped after the pipeline is gone.
    stopEncoders();
}

bool AudioStream::play() {
    std::lock_guard lock(controlMutex_);
    if (!pipeline_ || closed_ || ended_)
        return false;
    user_ = User::Playing;
    // While stalled, only the wish to play is recorded; applyStall starts the pipeline once the
    // buffer refills.
    if (stalled_)
        return true; // resumes by itself once the buffer has refilled
    return pipeline_->play();
}

bool AudioStream::pause() {
    std::lock_guard lock(controlMutex_);
    // A stream that was never played (Idle) cannot be paused.
    if (!pipeline_ || closed_ || ended_ || user_ == User::Idle)
        return false;
    user_ = User::Paused;
    return pipeline_->pause();
}

ActiveState AudioStream::state() const {
    // Closed or ended takes precedence over the play state; Idle and Stopped both answer Stopped,
    // and a stall shows only while the user wants playback.
    if (closed_ || ended_)
        return ActiveState::Stopped;
    switch (user_.load()) {
    case User::Playing:
        return stalled_ ? ActiveState::Stalled : ActiveState::Playing;
    case User::Paused:
        return ActiveState::Paused;
    default:
        return ActiveState::Stopped;
    }
}

void AudioStream::setVolume(float volume) {
    std::lock_guard lock(controlMutex_);
    volume_ = volume;
    if (pipeline_)
        pipeline_->setVolume(volume);
}

std::uint64_t AudioStream::bufferSize() const {
    return buffer_.capacity();
}

std::uint64_t AudioStream::bufferHeld() const {
    return buffer_.held();
}

bool AudioStream::spectrum(float* out) const {
    std::int64_t position = -1;
    {
        std::lock_guard lock(controlMutex_);
        if (pipeline_)
            position = pipeline_->position();
    }
    // With no pipeline the position is -1.
    return spectrum_.magnitudes(out, position);
}

std::optional<AudioError> AudioStream::downloadEnd() const {
    std::lock_guard lock(openMutex_);
    return networkEnd_;
}

std::string AudioStream::headers() const {
    std::lock_guard lock(openMutex_);
    return headers_ ? headers_->raw : std::string();
}

bool AudioStream::startEncoder(AudioHandle handle, const std::vector<std::string>& argv,
                               std::function<void()> queueFull) {
    // A quick check before the program is started; it is repeated under the lock below.
    if (closed_ || ended_)
        return false;
    // Started outside the lock, which the streaming thread feeds under.
    auto encoder = EncoderProcess::start(argv, std::move(queueFull));
    if (!encoder)
        return false;
    {
        // The test and the append under the lock that shutdown() stops the
        // encoders under: an encoder is either added before that and stopped by
        // it, or refused.
        std::lock_guard lock(encoderMutex_);
        if (!closed_ && !ended_) {
            encoders_.emplace_back(handle, std::move(encoder));
            return true;
        }
    }
    // The stream closed or ended after the program started, so the process is stopped here.
    encoder->stop();
    return false;
}

bool AudioStream::stopEncoders(std::optional<AudioHandle> only) {
    std::vector<std::unique_ptr<EncoderProcess>> stopping;
    {
        std::lock_guard lock(encoderMutex_);
        for (auto it = encoders_.begin(); it != encoders_.end();) {
            // nullopt selects every encoder.
            if (!only || it->first == *only) {
                stopping.push_back(std::move(it->second));
                it = encoders_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Outside the lock: the streaming thread feeds under it, and lame may take a moment.
    for (auto& e : stopping)
        e->stop();
    // True when at least one encoder was stopped.
    return !stopping.empty();
}

std::optional<bool> AudioStream::encoderEnded(AudioHandle handle) {
    std::lock_guard lock(encoderMutex_);
    for (const auto& [h, encoder] : encoders_)
        if (h == handle)
            return encoder->ended();
    return std::nullopt;
}

// Runs on the callback thread, posted by the library from the listener's stall events.
void AudioStream::applyStall(bool stalled) {
    std::lock_guard lock(controlMutex_);
    if (!pipeline_ || closed_)
        return;
    if (stalled) {
        // A stall pauses only a playing stream whose buffer is empty and whose download has not
        // finished; a finished download is left to play out to its end.
        if (user_ != User::Playing || stalled_ || buffer_.held() > 0 || buffer_.finished())
            return;
        // Cleared so that onAudio or onNetworkEnd asks for exactly one resume for this stall.
        resumeAsked_ = false;
        stalled_ = true;
        pipeline_->pause();
    } else if (stalled_) {
        stalled_ = false;
        // Resumes only if the user has not paused or stopped meanwhile.
        if (user_ == User::Playing)
            pipeline_->play();
    }
}

void AudioStream::onHeaders(const StreamHeaders& h) {
    metaInterval_ = h.metaInterval;
    // Kilobits per second become bits per second, the same unit as the decoder's reported bitrate.
    if (h.bitrateKbps > 0)
        buffer_.setCapacity(BlockBuffer::bytesFor(setup_.bufferMs, h.bitrateKbps * 1000L));
    {
        std::lock_guard lock(openMutex_);
        headers_ = h;
        openChanged_.notify_all();
    }
    // Called on the network thread; the listener passes the headers on.
    if (setup_.sendHeaders)
        listener_.headersArrived(h.raw);
}

bool AudioStream::onAudio(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const std::size_t n = std::min(size, kWritePiece);
        // Asks once per stall for a resume when the buffer will reach half its capacity: with a
        // capacity of 80000 bytes, the write that brings it to 40000 asks.
        if (stalled_ && buffer_.held() + n >= buffer_.capacity() / 2 &&
            !resumeAsked_.exchange(true))
            listener_.stallChanged(false);
        // A refused write returns false to the network source.
        if (!buffer_.write(data, n))
            return false;
        data += n;
        size -= n;
    }
    return true;
}

void AudioStream::onNetworkEnd(AudioError result) {
    // Marks the buffer finished, which applyStall and the underrun handler test so that a finished
    // download keeps playing out.
    buffer_.finish();
    {
        std::lock_guard lock(openMutex_);
        networkEnd_ = result;
        openChanged_.notify_all();
    }
    // A stalled stream is asked to resume so that what is buffered can play out.
    if (stalled_ && !resumeAsked_.exchange(true))
        listener_.stallChanged(false);
}

void AudioStream::onPipelineEvent(StreamPipeline::Event event, long value) {
    switch (event) {
    case StreamPipeline::Event::Prerolled: {
        std::lock_guard lock(openMutex_);
        prerolled_ = true;
        openChanged_.notify_all();
        break;
    }
    case StreamPipeline::Event::Error:
    case StreamPipeline::Event::Eos: {
        bool opened = false;
        {
            std::lock_guard lock(openMutex_);
            // Only a stream that both prerolled and decoded counts as opened.
            opened = prerolled_ && decoded_;
            // Sticky: a later Eos does not clear an earlier Error.
            pipelineFailed_ = pipelineFailed_ || event == StreamPipeline::Event::Error;
            openChanged_.notify_all();
        }
        // Only a stream that opened ends; one that failed to open is the opener's to report.
        if (opened && !ended_.exchange(true))
            listener_.ended();
        break;
    }
    case StreamPipeline::Event::Bitrate: {
        std::lock_guard lock(openMutex_);
        // Stored under openMutex_ so that open() can size the buffer with it.
        bitrate_ = value;
        break;
    }
    case StreamPipeline::Event::Underrun:
        // Ignored unless the user is playing and the download is still running.
        if (user_ == User::Playing && !buffer_.finished())
            listener_.stallChanged(true);
        break;
    case StreamPipeline::Event::Refed:
        break;
    }
}

void AudioStream::onDsp(float* samples, std::size_t frames, const SoundFormat& format,
                        std::int64_t pts, std::int64_t duration) {
    // Set on the streaming thread; open() reads it in its second wait.
    decoded_ = true;
    // The equaliser runs first, so the spectrum and every encoder get the equalised samples.
    dsp_.process(samples, frames, format.channels, format.rate);
    // The spectrum block is stamped with its end time, or -1 when the pipeline gave no timestamp.
    spectrum_.push(samples, frames, format.channels, format.rate, pts >= 0 ? pts + duration : -1);
    {
        std::lock_guard lock(encoderMutex_);
        for (auto& [handle, encoder] : encoders_)
            encoder->feed(samples, frames, format);
    }
    // One sync for every change a buffer reaches: each reads the same latest
    // text, and a flood of changes must not flood the callbacks.
    if (!timeline_.reached(pts, duration).empty())
        listener_.metaReached();
}

} // namespace wavelux
