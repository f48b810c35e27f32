#include "logic/engine/multimedia.h"

#include "audio/AudioLibrary.h"
#include "logic/OutsideText.h"
#include "logic/engine/StreamTitle.h"

#include <chrono>

namespace wavelux {

// One opening: its serial, its own copy of the address and its own buffering
// figure, so that a newer opening never shows an older one's percentage.
struct PlaybackEngine::Opening {
    quint32 serial;
    std::string url;
    bool reopening; // a dropped station opened again
    std::atomic<qint64> bufferPercent{0};
};

PlaybackEngine::PlaybackEngine(EngineHost& host, QObject* parent)
    : QObject(parent)
    , host_(host)
    , audio_(std::make_unique<AudioLibrary>())
    , handOver_(this) {
    reopenTimer_.setSingleShot(true);
    connect(&reopenTimer_, &QTimer::timeout, this, [this] { StartOpening(stationUrl_, true); });
}

PlaybackEngine::~PlaybackEngine() {
    Shutdown();
}

QString PlaybackEngine::InitAudio() {
    if ((AudioLibrary::GetVersion() >> 16) != 0x0204)
        return QStringLiteral("An incorrect version of BASS.DLL was loaded");
    if (const std::string missing = AudioLibrary::CheckRuntime(); !missing.empty())
        return QString::fromStdString(missing);
    if (!audio_->Init(-1, 44100, 0))
        return QStringLiteral("Can't initialize device");
    audioStarted_ = true;
    audio_->SetConfig(AudioConfig::NetPlaylist, 1);
    audio_->SetConfig(AudioConfig::NetPrebuf, 0);
    audio_->SetProxy(std::nullopt);
    audio_->SetAgent(kAgent);
    return {};
}

bool PlaybackEngine::Current(const Opening& opening) const {
    return opening.serial == openSerial_.load();
}

void PlaybackEngine::PlayUrl(const QByteArray& url) {
    EndReopening();
    stationUrl_ = url.toStdString();
    StartOpening(stationUrl_, false);
}

void PlaybackEngine::StartOpening(const std::string& url, bool reopening) {
    ReapWorkers();
    auto opening = std::make_shared<Opening>();
    opening->serial = ++openSerial_;
    opening->url = url;
    opening->reopening = reopening;
    if (reopening)
        reopeningSerial_ = opening->serial;
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        workers_.push_back({std::thread([this, opening, done] {
                                OpenStreamThread(opening);
                                *done = true;
                            }),
                            done});
    } catch (const std::exception&) {
        // No worker, no opening: the stream keeps what it had.
    }
}

void PlaybackEngine::ReapWorkers() {
    // Workers end on their own; the finished ones are joined here so that the
    // list stays short. A running one is kept for Shutdown.
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (*it->done) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

void PlaybackEngine::OpenStreamThread(std::shared_ptr<Opening> opening) {
    try {
        {
            std::lock_guard lock(streamLock_);
            if (!Current(*opening))
                return;
            if (const AudioHandle previous = streamHandle_.exchange(0)) {
                audio_->EncodeStop(previous);
                audio_->StreamFree(previous);
            }
        }
        std::optional<std::string> proxy;
        int seconds = 5;
        if (!handOver_.Run([&] {
                proxy = host_.ProxyText();
                seconds = host_.BufferSeconds();
            }))
            return;
        audio_->SetProxy(proxy);
        audio_->SetConfig(AudioConfig::NetBuffer, std::uint32_t(seconds) * 1000);

        AudioHandle stream = 0;
        const quint32 serial = opening->serial;
        AudioError lastError = AudioError::Unknown;
        for (int attempt = 0; attempt < kTries && !stream; ++attempt) {
            if (!Current(*opening))
                return;
            stream = audio_->StreamCreateURL(
                opening->url, 0, kStreamStatus | kStreamBlock | kStreamRestrate | kStreamAutofree,
                [this, opening](const void* buffer, std::uint32_t length) {
                    if (buffer && length == 0)
                        PostStatus(opening->serial, 2, opening->bufferPercent.load());
                });
            if (!stream) {
                lastError = AudioLibrary::ErrorGetCode();
                if (!Current(*opening) ||
                    !handOver_.Run([&] { emit Status(1, qint64(lastError), QString()); }))
                    return;
            }
        }
        if (!stream) {
            // A station chosen by the user that never opens ends quietly; one
            // that dropped and still does not open has dropped once more.
            if (opening->reopening)
                PostDropped(serial, 0, lastError);
            return;
        }
        if (!Publish(*opening, stream))
            return;
        const std::uint32_t length =
            std::uint32_t(audio_->StreamGetFilePosition(stream, FilePosition::End));
        TitleRelayout = true;
        using namespace std::chrono_literals;
        std::uint64_t lastBuffered = ~std::uint64_t{0};
        while (length != 0 && length != 0xFFFFFFFFu) {
            if (!Current(*opening))
                return;
            // Taken before the fill, so that an ended download's fill is final.
            const std::optional<AudioError> ended = audio_->StreamDownloadEnd(stream);
            const std::uint64_t buffered =
                audio_->StreamGetFilePosition(stream, FilePosition::Buffer);
            if (buffered == kFilePositionFailed)
                return; // the stream was freed meanwhile (stopped)
            const qint64 percent = qint64(buffered) * 100 / qint64(length);
            opening->bufferPercent = percent;
            if (!handOver_.Run([&] {
                    if (Current(*opening))
                        emit Status(2, percent, QString());
                }))
                return;
            if (percent >= 100)
                break;
            if (ended) {
                // Nothing more will come: what was received plays. A stall
                // beyond the stall limit ends the opening as a failed try does.
                if (*ended != AudioError::Timeout)
                    break;
                FailStalledOpening(*opening, stream);
                return;
            }
            // Wait for the buffer to grow rather than spin.
            if (buffered == lastBuffered)
                std::this_thread::sleep_for(20ms);
            lastBuffered = buffered;
        }
        opening->bufferPercent = 0;
        handOver_.Run([&] {
            if (!Current(*opening) || streamHandle_.load() != stream)
                return;
            // From here a pause or stop treats it as any stream that plays.
            if (opening->reopening)
                reopeningSerial_ = 0;
            UpdateStreamTitle();
            host_.StartRecording();
            audio_->ChannelSetSync(
                stream, SyncType::Meta, 0, [this, serial](AudioHandle, AudioHandle, std::uint32_t) {
                    QMetaObject::invokeMethod(
                        this, [this, serial] { MetaSyncProc(serial); }, Qt::QueuedConnection);
                });
            audio_->ChannelSetAttribute(stream, ChannelAttribute::Volume, host_.Volume());
            host_.ApplyEqualizer(stream);
            audio_->ChannelPlay(stream, false);
        });
    } catch (const std::exception&) {
        // An opening that fails ends quietly; its tries were reported.
    }
}

bool PlaybackEngine::Publish(const Opening& opening, AudioHandle stream) {
    {
        std::lock_guard lock(streamLock_);
        if (!Current(opening)) {
            audio_->StreamFree(stream);
            return false;
        }
        streamHandle_ = stream;
    }
    const quint32 serial = opening.serial;
    const AudioHandle watch = audio_->ChannelSetSync(
        stream, SyncType::End, 0, [this, serial](AudioHandle, AudioHandle channel, std::uint32_t) {
            // Asked while the stream still stands: why its download ended.
            const std::optional<AudioError> download = audio_->StreamDownloadEnd(channel);
            PostDropped(serial, channel,
                        download && *download != AudioError::Ok ? *download : AudioError::Ended);
        });
    if (watch == 0) {
        // It ended (and an autofree stream went) before it could be watched.
        PostDropped(serial, stream, AudioError::Ended);
        return false;
    }
    return true;
}

void PlaybackEngine::FailStalledOpening(const Opening& opening, AudioHandle stream) {
    {
        std::lock_guard lock(streamLock_);
        if (streamHandle_.load() != stream)
            return;
        audio_->StreamFree(stream);
    }
    // The handle stays current until the main thread takes the drop.
    PostDropped(opening.serial, stream, AudioError::Timeout);
}

void PlaybackEngine::PostDropped(quint32 serial, AudioHandle stream, AudioError why) {
    QMetaObject::invokeMethod(
        this, [this, serial, stream, why] { StationDropped(serial, stream, why); },
        Qt::QueuedConnection);
}

void PlaybackEngine::StationDropped(quint32 serial, AudioHandle stream, AudioError why) {
    if (serial != openSerial_.load())
        return; // superseded: a newer opening, or the user ended the reopening
    // Only the first word of a stream's end counts, and none once it was
    // stopped or replaced.
    if (stream != 0 && !streamHandle_.compare_exchange_strong(stream, 0))
        return;
    if (const auto pause = reopenSchedule_.Next(ReopenSchedule::Clock::now())) {
        emit Status(4, qint64(why), QString());
        reopenTimer_.start(*pause);
    } else {
        reopenSchedule_.Reset();
        emit Status(5, qint64(why), QString());
    }
}

void PlaybackEngine::EndReopening() {
    reopenTimer_.stop();
    reopenSchedule_.Reset();
    // A reopening still trying or buffering is the engine's own: it goes too.
    if (reopeningSerial_ != 0 && reopeningSerial_ == openSerial_.load())
        ++openSerial_;
    reopeningSerial_ = 0;
}

void PlaybackEngine::PostStatus(quint32 serial, int code, qint64 value) {
    QMetaObject::invokeMethod(
        this,
        [this, serial, code, value] {
            if (serial == openSerial_.load())
                emit Status(code, value, QString());
        },
        Qt::QueuedConnection);
}

void PlaybackEngine::MetaSyncProc(quint32 serial) {
    if (serial != openSerial_.load())
        return;
    UpdateStreamTitle();
    host_.TrackChanged();
}

void PlaybackEngine::UpdateStreamTitle() {
    const auto tags = audio_->ChannelGetTags(streamHandle_.load(), TagType::Meta);
    if (!tags || tags->empty())
        return;
    if (const auto title = ExtractStreamTitle(
            DecodeOutsideText(QByteArrayView(tags->data(), qsizetype(tags->size())))))
        emit Status(3, 0, *title);
}

void PlaybackEngine::StopStream() {
    EndReopening();
    if (const AudioHandle stream = streamHandle_.exchange(0)) {
        audio_->ChannelStop(stream);
        audio_->StreamFree(stream);
    }
}

void PlaybackEngine::Shutdown() {
    EndReopening();
    ++openSerial_;
    handOver_.Cancel();
    StopStream();
    // Freeing the library first ends an opening that waits on a server which
    // never answers; the workers then find every call failing and end.
    if (audioStarted_) {
        audio_->Free();
        audioStarted_ = false;
    }
    for (Worker& worker : workers_)
        if (worker.thread.joinable())
            worker.thread.join();
    workers_.clear();
    handOver_.Reset();
    // A worker may have published a stream before it saw the library go.
    streamHandle_ = 0;
}

} // namespace wavelux
