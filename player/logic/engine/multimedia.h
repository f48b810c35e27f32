#pragma once

#include "audio/AudioTypes.h"
#include "logic/engine/MainThreadHandOver.h"
#include "logic/engine/ReopenSchedule.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace wavelux {

class AudioLibrary;

// What the engine asks of the windows, always on the main thread.
class EngineHost {
public:
    virtual ~EngineHost() = default;
    // The proxy text of the settings window, or none when its box is off or
    // the text is empty.
    virtual std::optional<std::string> ProxyText() = 0;
    // The network buffer length the buffer slider selects, in seconds.
    virtual int BufferSeconds() = 0;
    // The volume slider, 0 to 1.
    virtual float Volume() = 0;
    // After buffering: start recording when a recording mode is on.
    virtual void StartRecording() = 0;
    // After buffering: put the equaliser on the new stream when it is on.
    virtual void ApplyEqualizer(AudioHandle stream) = 0;
    // A new track began (after its title was reported).
    virtual void TrackChanged() = 0;
};

// The playback engine: the one internet stream the player plays, opened on a
// worker per opening with retries, buffered, then played with the user's
// volume, equaliser and recording; its titles follow the metadata. A live
// station has no end: a stream that ends or breaks while it is the current one
// is opened again the same way, as the reopening schedule allows. Lives on the
// main thread; its status reaches the main window through Status, emitted on
// the main thread.
class PlaybackEngine : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kAgent = "zoraroruzirodeder";
    static constexpr int kTries = 10;

    explicit PlaybackEngine(EngineHost& host, QObject* parent = nullptr);
    ~PlaybackEngine() override; // Shutdown()

    // Starts the audio library. An empty text on success, else the message to
    // show before the program ends.
    QString InitAudio();
    // Supersedes every opening in progress and opens `url` on a worker; a
    // station chosen anew starts its drops afresh.
    void PlayUrl(const QByteArray& url);
    // Reads the current stream's title and reports it. Main thread.
    void UpdateStreamTitle();
    // Ends every opening, stops and frees the stream and the audio library
    // (which ends a connect or a wait for an answer at once), then joins the
    // workers. Main thread; nothing waits for it.
    void Shutdown();

    AudioLibrary& Audio() const { return *audio_; }
    AudioHandle StreamHandle() const { return streamHandle_.load(); }
    // The player bar's stop: the stream ends and is freed, and a dropped
    // station is not opened again.
    void StopStream();
    // A dropped station is not opened again: a pause before its reopening, or
    // a reopening still trying or buffering, ends at once.
    void EndReopening();
    quint32 OpenSerial() const { return openSerial_.load(); }

    // The station marked as playing, for recording names.
    QString CurrentStationName = QStringLiteral("unknown");
    // Set by an opening once its stream exists; read and cleared by the main
    // window's status handler.
    std::atomic<bool> TitleRelayout{false};

signals:
    // 1 failed try (value: the layer's error code), 2 buffering (value:
    // percent), 3 new title (text); the current stream dropped (value: why)
    // and 4 it is opened again after a pause, 5 it is given up and stopped.
    void Status(int code, qint64 value, const QString& text);

private:
    struct Opening;
    void StartOpening(const std::string& url, bool reopening);
    void OpenStreamThread(std::shared_ptr<Opening> opening);
    // Makes `stream` the current one, watched for its end; false when the
    // opening was superseded or the stream ended before it was watched.
    bool Publish(const Opening& opening, AudioHandle stream);
    bool Current(const Opening& opening) const;
    // Frees the stream of an opening whose download stalled while buffering
    // and reports the failed try.
    void FailStalledOpening(const Opening& opening, AudioHandle stream);
    // Posted by the layer's callbacks; dropped when their opening is stale.
    void PostStatus(quint32 serial, int code, qint64 value);
    void MetaSyncProc(quint32 serial);
    // The current opening's stream (0: an opening that never got one) ended
    // on its own. Main thread.
    void StationDropped(quint32 serial, AudioHandle stream, AudioError why);
    void PostDropped(quint32 serial, AudioHandle stream, AudioError why);
    void ReapWorkers();

    EngineHost& host_;
    std::unique_ptr<AudioLibrary> audio_;
    MainThreadHandOver handOver_;
    std::atomic<AudioHandle> streamHandle_{0};
    std::atomic<quint32> openSerial_{0};
    std::mutex streamLock_;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Worker> workers_;
    bool audioStarted_ = false;
    // Main thread: the station last chosen, and how it is opened again.
    std::string stationUrl_;
    ReopenSchedule reopenSchedule_;
    QTimer reopenTimer_;
    quint32 reopeningSerial_ = 0; // a reopening not yet playing, 0 for none
};

} // namespace wavelux
