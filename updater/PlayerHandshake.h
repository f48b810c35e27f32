#pragma once

#include <QString>
#include <functional>

namespace wavelux {

// What the updater needs of the running player: its runtime folder, the quit
// message on its control socket and its single-instance lock. Main thread.

// $XDG_RUNTIME_DIR, else /tmp/wavelux-<uid> when that is a private folder of
// this user's, else, where that name is taken, <cache>/wavelux-<uid> as
// the player chooses it; empty when none is there.
QString PlayerRuntimeFolder();

// Sends "WXMESSAGES 1" to <folder>/WAVELUX and waits for the player's "OK",
// at most `timeoutMs`. False when no player answered.
bool SendPlayerQuit(const QString& runtimeFolder, int timeoutMs = 5000);

// Whether some process holds the lock on <folder>/WAVELUX.lock.
bool PlayerHoldsLock(const QString& runtimeFolder);

// Waits until no process holds the player's lock, at most `timeoutMs`;
// `idle` runs between the probes. Returns whether the lock is free.
bool WaitForPlayerEnd(const QString& runtimeFolder, int timeoutMs,
                      const std::function<void()>& idle = {});

// Waits until a player answers on <folder>/WAVELUX, at most `timeoutMs`;
// `idle` runs between the tries. Only connects: a live server accepts, a
// socket file that a dead player left refuses.
bool WaitForPlayerStart(const QString& runtimeFolder, int timeoutMs,
                        const std::function<void()>& idle = {});

} // namespace wavelux
