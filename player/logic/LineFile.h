#pragma once

#include <QByteArray>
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

// Real line files hold a few hundred bytes a line: favourites, user stations
// and the like stay far below this even at 100 000 lines. Anything larger is
// not read, rather than held whole in memory.
inline constexpr qint64 MaxLineFileBytes = 64LL * 1024 * 1024;

// Splits at CR LF, LF or CR; a break at the very end opens no further line.
// A line of an 8-bit file that does not decode keeps each byte without a
// character as a stand-in (U+DC00 + the byte: U+DC80 to U+DCFF), so
// only that line is lost to the reader, and a write gives its bytes back.
LineFile DecodeLineFile(const QByteArray& bytes);

// Every line followed by CR LF. Throws std::runtime_error when a character has
// no code in the file's encoding, so nothing is written with a "?" for it.
QByteArray EncodeLineFile(const LineFile& file);

// Reads `path`: a regular file (also through a link) of at most
// MaxLineFileBytes. A missing file is created empty, with its folder, and read
// as empty; anything else that is not such a file, and any other failure,
// throws std::runtime_error. Any thread.
LineFile ReadLineFile(const QString& path);

// Replaces `path` as a whole (a new file renamed into place, through a link
// its target), so a failed write leaves the old content; anything but a
// regular file is never replaced. Throws std::runtime_error. Any thread.
void WriteLineFile(const QString& path, const LineFile& file);

} // namespace wavelux
