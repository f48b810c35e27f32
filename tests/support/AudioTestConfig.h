#pragma once

// Small builders of icyserver configurations shared by the audio tests.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace wavelux::test {

inline QJsonObject Sound(const QString& codec, int tone, double seconds, double amplitude = 0.5) {
    return {{"codec", codec}, {"tone", tone}, {"seconds", seconds}, {"amplitude", amplitude}};
}

// The sound at another rate and channel count, at a bit rate both allow.
inline QJsonObject WithFormat(QJsonObject sound, int rate, int channels,
                              const QString& bitrate = QStringLiteral("64k")) {
    sound.insert("rate", rate);
    sound.insert("channels", channels);
    sound.insert("bitrate", bitrate);
    return sound;
}

// The sound in a layout of more channels (an ffmpeg layout name such as "5.1"
// or "7.1") with the tone on its centre channel only, the third of both; the
// others are silent.
inline QJsonObject Centred(QJsonObject sound, int rate, const QString& layout, int channels) {
    sound = WithFormat(sound, rate, channels, QStringLiteral("384k"));
    sound.insert("layout", layout);
    sound.insert("tone_channels", QJsonArray{2});
    if (sound.value("codec") == QStringLiteral("ogg")) {
        // Vorbis takes no bit rate at 192 kHz, only a quality.
        sound.remove("bitrate");
        sound.insert("quality", 3);
    }
    return sound;
}

inline QJsonObject Stream(const QString& sound, const QString& type, QJsonObject extra = {}) {
    extra.insert("type", "stream");
    extra.insert("sound", sound);
    extra.insert("content_type", type);
    return extra;
}

// A stream of several sounds one after the other.
inline QJsonObject Stream(const QStringList& sounds, const QString& type, QJsonObject extra = {}) {
    extra = Stream(QString(), type, extra);
    extra.insert("sound", QJsonArray::fromStringList(sounds));
    return extra;
}

inline QJsonObject Meta(const QString& key, double at, const QString& text) {
    return {{key, at}, {"text", text}};
}

// Latin-1 code points of a QString are the bytes that the server sends.
inline QByteArray MetaBytes(const QString& text) {
    return text.toLatin1();
}

inline QJsonObject Config(const QJsonObject& sounds, const QJsonObject& routes) {
    return {{"sounds", sounds}, {"routes", routes}};
}

} // namespace wavelux::test
