#pragma once

// Small builders of icyserver configurations shared by the audio tests.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace wavelux::test {

inline QJsonObject Sound(const QString& codec, int tone, double seconds, double amplitude = 0.5) {
    return {{"codec", codec}, {"tone", tone}, {"seconds", seconds}, {"amplitude", amplitude}};
}

inline QJsonObject Stream(const QString& sound, const QString& type, QJsonObject extra = {}) {
    extra.insert("type", "stream");
    extra.insert("sound", sound);
    extra.insert("content_type", type);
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
