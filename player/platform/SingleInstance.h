#pragma once

#include "common/UniqueFd.h"

#include <QString>

namespace wavelux {

// $XDG_RUNTIME_DIR, or where that is unset a private folder of the user's
// under /tmp, or where that name is taken, one in the user's cache folder;
// empty when no safe folder can be had.
QString RuntimeFolder();

// `sharedBase`/wavelux-<uid> when that is private to the user (made so when
// missing), else `cacheBase`/wavelux-<uid> on the same terms; empty when
// neither can be had. Two starts of one user choose the same folder.
QString FallbackRuntimeFolder(const QString& sharedBase, const QString& cacheBase);

// `base`/wavelux-<uid>: created with mode 0700, or taken when it already is a
// real folder of this user's that nobody else may enter. Empty otherwise.
QString PrivateUserFolder(const QString& base);

// One player per user session: an exclusive lock on <folder>/WAVELUX.lock,
// held until the object dies (or the process, which frees it too). Acquiring
// is one atomic step. Main thread.
class SingleInstance {
public:
    enum class State {
        First,       // this process holds the lock
        AnotherRuns, // another process holds it
        Unguarded,   // no lock could be had; run without one
    };

    explicit SingleInstance(QString folder = RuntimeFolder());

    State Acquire();
    bool HoldsLock() const { return bool(lock_); }
    // <folder>/WAVELUX, where the running player takes control messages; empty
    // without a folder.
    QString SocketPath() const;

private:
    QString folder_;
    UniqueFd lock_;
};

} // namespace wavelux
