#pragma once

#include <QByteArray>
#include <QString>

namespace wavelux {

class DownloadFile;

// The steps around the downloaded file, beside the player. Main thread.

// Whether the download holds `announced` bytes (when the server announced a
// size, i.e. `announced` >= 0) and carries a trailer that verifies under
// `publisherKey` and names a version newer than `runningTag`. Reads the bytes
// through the file's own descriptor. `why` says what failed.
bool CheckDownloadedFile(const DownloadFile& file, qint64 announced, const QByteArray& publisherKey,
                         const QString& runningTag, QString* why = nullptr);

// The version the installed program at `programPath` runs as: `builtInTag`
// (this build's, which the player of the same build shares), or the signed
// tag of the program's own trailer when that verifies under `publisherKey`
// and is newer, as it is once an update has installed it.
QString RunningVersionTag(const QString& programPath, const QByteArray& publisherKey,
                          const QString& builtInTag);

// Keeps the old program `target` under the second name `backup` (a hard link,
// so its bytes are not copied), for a failed start to put it back. True when
// there is no old program to keep.
bool KeepOldProgram(const QString& target, const QString& backup, QString* why = nullptr);

// Puts the kept program back over `target` in one step.
bool PutBackOldProgram(const QString& backup, const QString& target);

// Gives the download the permissions of `target` (or rwxr-xr-x for the user's
// umask when there is none yet), flushes it to disk and renames exactly that
// file, the one its descriptor holds, over `target` in one step, and closes
// the descriptor. On failure `target` is unchanged.
bool InstallDownload(DownloadFile& file, const QString& target, QString* why = nullptr);

// Starts the program at `path` without arguments, detached, in its own folder,
// with this process's (the user's) rights and without the updater's
// automation switch in its environment.
bool StartProgram(const QString& path);

} // namespace wavelux
