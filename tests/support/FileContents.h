#pragma once

// A test's whole-file reads and writes, for files it planted or expects.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace wavelux::test {

// The bytes of `path`, empty when it cannot be read.
inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes `bytes` as the whole of `path`; false when that failed.
inline bool WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace wavelux::test
