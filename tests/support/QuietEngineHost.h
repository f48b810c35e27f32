#pragma once

// What the playback engine asks of a window, answered without one: no proxy,
// a one-second buffer, full volume, no recording or equaliser. And a station
// of the ICY test server with a title. For engine tests and benches.
#include "AudioTestConfig.h"
#include "logic/engine/multimedia.h"

namespace wavelux::test {

class QuietEngineHost : public EngineHost {
public:
    std::optional<std::string> ProxyText() override { return std::nullopt; }
    int BufferSeconds() override { return 1; }
    float Volume() override { return 1.0f; }
    void StartRecording() override {}
    void ApplyEqualizer(AudioHandle) override {}
    void TrackChanged() override {}
};

// An MP3 stream of `sound` whose title is `title` from its first byte.
inline QJsonObject TitledStation(const QString& sound, const QString& title) {
    return Stream(sound, "audio/mpeg",
                  {{"metaint", 8000},
                   {"icy_br", 128},
                   {"metadata", QJsonArray{Meta("at_byte", 0, "StreamTitle='" + title + "';")}}});
}

} // namespace wavelux::test
