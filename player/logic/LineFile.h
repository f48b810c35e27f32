#pragma once

#include <QString>
#include <QStringList>

namespace wavelux {

// How a line file's bytes were read, so that a write gives them back the same
// way. Without a byte-order mark the bytes are UTF-8 when valid, else
// Windows-1251 (the old 8-bit files).
enum class LineFileEncoding { Utf8, Windows1251, Utf8Bom, Utf16LeBom, Utf16BeBom };

struct LineFile {
    LineFileEncoding encoding = LineFileEncoding::Utf8;
    QStringList lines;
};

// Splits at CR LF, LF or CR; a break at the very end opens no further line.
// Throws std::runtime_error when the bytes cannot be decoded.
LineFile DecodeLineFile(const QByteArray& bytes);

// Every line followed by CR LF. Throws std::runtime_error when a character has
// no code in the file's encoding, so nothing is written with a stand-in.
QByteArray EncodeLineFile(const LineFile& file);

// Reads `path`. A missing file is created empty, with its folder, and read as
// empty; any other failure throws std::runtime_error. Any thread.
LineFile ReadLineFile(const QString& path);

// Replaces `path` as a whole (a temporary file renamed into place), so a
// failed write leaves the old content. Throws std::runtime_error. Any thread.
void WriteLineFile(const QString& path, const LineFile& file);

} // namespace wavelux
