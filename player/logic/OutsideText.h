#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringConverter>
#include <optional>

namespace wavelux {

// Text that comes from outside as 8-bit bytes (stream metadata, old user
// files): UTF-8 when the bytes are valid UTF-8, else Windows-1251. Any thread.
QString DecodeOutsideText(QByteArrayView bytes);

// The text of `bytes` in `encoding`, or none when they are not valid in it. A
// byte-order mark inside the bytes is kept as text.
std::optional<QString> DecodeStrict(QStringConverter::Encoding encoding, QByteArrayView bytes);

// Windows-1251 both ways through iconv; a character or byte without a
// counterpart throws std::runtime_error rather than turning into "?".
QString FromWindows1251(QByteArrayView bytes);
QByteArray ToWindows1251(const QString& text);

} // namespace wavelux
