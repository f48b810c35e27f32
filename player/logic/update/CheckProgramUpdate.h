#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

namespace wavelux {

class NetworkClient;

inline constexpr char ProgramVersionTag[] = "Wavelux_4.0.4";
inline constexpr char VersionServicePath[] = "/player/statwinplayer/Version.php";
inline constexpr int VersionConnectTimeoutMs = 2000;
// A service that accepts the connection and never answers must not hold up the start.
inline constexpr int VersionRequestTimeoutMs = 5000;

// Starts `program` with `arguments` and does not wait for it; returns whether it started.
using StartProcess = std::function<bool(const QString& program, const QStringList& arguments)>;

// The real starter: detached, with an argument list (no shell).
bool StartDetachedProcess(const QString& program, const QStringList& arguments);

// The service's answer with leading and trailing blanks and control characters removed.
QString TrimVersionAnswer(QByteArrayView body);

// "Wavelux_" (the product word in any letter case) followed by a dotted version
// of decimal numbers, e.g. "Wavelux_4.0.5". An error page or an empty answer is not.
bool IsWellFormedVersionTag(QStringView tag);

enum class UpdateCheckOutcome {
    NoHost,           // no version host configured
    RequestFailed,    // no 2xx answer
    Malformed,        // a 2xx answer that is no version tag
    Current,          // the tag is ours
    UpdaterStarted,   // another tag: the updater runs
    UpdaterNotStarted // another tag, but the updater could not be started
};

// The updater beside the player's own executable.
QString UpdaterProgramPath();

// Asks the version service on `versionHost` for the current tag and, when it
// names another version, starts the updater at `updaterPath` with
// `languageCode` as its only argument. Failures go to LogError; the user sees
// nothing. Blocks the calling thread for at most VersionRequestTimeoutMs; the
// main window's set-up calls it on the main thread.
UpdateCheckOutcome CheckProgramUpdate(NetworkClient& client, const QString& versionHost,
                                      const QString& languageCode,
                                      const StartProcess& startProcess = StartDetachedProcess,
                                      const QString& updaterPath = UpdaterProgramPath());

} // namespace wavelux
