#pragma once

#include <QByteArray>
#include <QString>

namespace wavelux {

// The steps around the downloaded file, beside the player. Main thread.

// Whether the file at `path` holds `announced` bytes (when the server announced
// a size, i.e. `announced` >= 0) and carries a signature trailer that verifies
// under `publisherKey`. `why` says what failed.
bool CheckDownloadedFile(const QString& path, qint64 announced, const QByteArray& publisherKey,
                         QString* why = nullptr);

// Gives `downloaded` the permissions of `target` (or rwxr-xr-x for the user's
// umask when there is none yet), flushes it to disk and renames it over
// `target` in one step. On failure `target` is unchanged.
bool ReplaceExecutable(const QString& downloaded, const QString& target, QString* why = nullptr);

// Starts the program at `path` without arguments, detached, in its own folder,
// with this process's (the user's) rights and without the updater's
// automation switch in its environment.
bool StartProgram(const QString& path);

} // namespace wavelux
