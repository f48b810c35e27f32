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
    std::atomic<qint64> bufferPercent{0};
};

PlaybackEngine::PlaybackEngine(EngineHost& host, QObject* parent)
    : QObject(parent)
    , host_(host)
    , audio_(std::make_unique<AudioLibrary>())
    , handOver_(this) {}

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
    ReapWorkers();
    auto opening = std::make_shared<Opening>();
    opening->serial = ++openSerial_;
    opening->url = url.toStdString();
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
                const qint64 code = qint64(AudioLibrary::ErrorGetCode());
                if (!Current(*opening) || !handOver_.Run([&] { emit Status(1, code, QString()); }))
                    return;
            }
        }
        if (!stream)
            return;
        {
            std::lock_guard lock(streamLock_);
            if (!Current(*opening)) {
                audio_->StreamFree(stream);
                return;
            }
            streamHandle_ = stream;
        }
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

void PlaybackEngine::FailStalledOpening(const Opening& opening, AudioHandle stream) {
    {
        std::lock_guard lock(streamLock_);
        if (streamHandle_.load() == stream) {
            streamHandle_ = 0;
            audio_->StreamFree(stream);
        }
    }
    handOver_.Run([&] {
        if (Current(opening))
            emit Status(1, qint64(AudioError::Timeout), QString());
    });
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
    if (const AudioHandle stream = streamHandle_.exchange(0)) {
        audio_->ChannelStop(stream);
        audio_->StreamFree(stream);
    }
}

void PlaybackEngine::Shutdown() {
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
