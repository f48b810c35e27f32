#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <stdexcept>

namespace wavelux {

// The user's own files (settings, favourites, user stations, presets, logos)
// as the player reads and replaces them. A link to a regular file is
// followed; anything else (a folder, a pipe, a device, a socket, a link that
// leads nowhere) is never opened and never replaced, so reading or writing one
// can neither block nor reach past the file. Any thread.

// A user file that cannot be read or replaced; the message names the file and why.
class UserFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole file at `path`, at most `maxBytes`; none when nothing is there.
// Throws UserFileError for anything that is not a regular file, for a larger
// file and for a failed read.
std::optional<QByteArray> ReadUserFile(const QString& path, qint64 maxBytes);

// Replaces the file at `path` with `bytes` in one step: a new file beside it,
// flushed, then renamed over it, with the old file's permissions. A failure
// leaves the old content. Through a link the target is replaced and the link
// kept. Throws UserFileError.
void ReplaceUserFile(const QString& path, QByteArrayView bytes);

// Creates `path` holding `bytes`, only where nothing stands yet, not even a
// link that leads nowhere: what stands there (a file, a link, a pipe) is never
// replaced or written through, however late it appeared. Others see no file
// or the whole one: a new file beside it, then moved to the name in one step
// that refuses a taken name. Not flushed: for files that can be had again (a
// cached download), since after a crash of the system the file may be
// missing, empty or cut short. Throws UserFileError, also for a taken name;
// nothing of the new file is left then.
void CreateUserFile(const QString& path, QByteArrayView bytes);

// Moves whatever stands at `path` (never following a link) to the first free
// name of `path` + `suffix`, `path` + `suffix` + "-2", ... and returns that
// name. Throws UserFileError.
QString MoveUserFileAside(const QString& path, const QString& suffix);

} // namespace wavelux
