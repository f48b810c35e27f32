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
