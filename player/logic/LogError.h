#pragma once

#include <QString>
#include <exception>
#include <utility>

namespace wavelux {

// The one diagnostics hook: every routine that catches its own failure passes
// its place text and the error text here. Nothing is shown to the user; the
// texts go to the "wavelux.errors" logging category (off unless enabled with
// QT_LOGGING_RULES="wavelux.errors=true").
void LogError(const QString& place, const QString& message);

// Runs `work`; a failure is passed to LogError with `place` and the rest of
// `work` is skipped. Returns whether `work` ran to its end.
template <class Work> bool Guarded(const char* place, Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const std::exception& e) {
        LogError(QString::fromUtf8(place), QString::fromUtf8(e.what()));
    } catch (...) {
        LogError(QString::fromUtf8(place), QStringLiteral("unknown failure"));
    }
    return false;
}

} // namespace wavelux
