/*
 * Asks the version service for the current program tag and starts the updater when that tag
 * differs from the built-in ProgramVersionTag. CheckProgramUpdate runs the steps in order: a GET
 * with short timeouts and a small body cap, trimming, the tag check, an exact comparison, and last
 * the injected starter, so tests can pass their own StartProcess. A missing host, a failed request
 * and a malformed answer are each logged and returned as their own outcome; a starter that fails
 * is only returned.
 */
#include "logic/update/CheckProgramUpdate.h"

#include "logic/LogError.h"
#include "net/NetworkClient.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

namespace wavelux {
namespace {

// Any real tag is far shorter; a larger answer is no tag.
constexpr qint64 MaxAnswerBytes = 4096;

bool IsBlankOrControl(char c) {
    // The unsigned cast keeps bytes from 0x80 up, which are negative as plain char, from counting
    // as blanks.
    return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f;
}

} // namespace

bool StartDetachedProcess(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

QString TrimVersionAnswer(QByteArrayView body) {
    qsizetype begin = 0;
    qsizetype end = body.size();
    while (begin < end && IsBlankOrControl(body[begin]))
        ++begin;
    while (end > begin && IsBlankOrControl(body[end - 1]))
        --end;
    // An all-blank body leaves begin equal to end and gives an empty text, which the tag check
    // then rejects as Malformed.
    return QString::fromLatin1(body.sliced(begin, end - begin));
}

bool IsWellFormedVersionTag(QStringView tag) {
    // At least one dotted part is required, so "Wavelux_4" fails while "wavelux_4.0.5" passes.
    static const QRegularExpression pattern(QStringLiteral("^wavelux_[0-9]{1,9}(\\.[0-9]{1,9})+$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(tag.toString()).hasMatch();
}

QString UpdaterProgramPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Updater");
}

UpdateCheckOutcome CheckProgramUpdate(NetworkClient& client, const QString& versionHost,
                                      const QString& languageCode, const StartProcess& startProcess,
                                      const QString& updaterPath) {
    const QString place = QStringLiteral("Проблема с версией");
    if (versionHost.isEmpty()) {
        LogError(place, QStringLiteral("no version host configured"));
        return UpdateCheckOutcome::NoHost;
    }
    HttpRequest request;
    request.url = versionHost + QLatin1String(VersionServicePath);
    request.connectTimeoutMs = VersionConnectTimeoutMs;
    request.totalTimeoutMs = VersionRequestTimeoutMs;
    request.maxBodyBytes = MaxAnswerBytes;
    QByteArray body;
    const HttpResult result = client.Get(request, body);
    if (!result.ok) {
        LogError(place, result.error);
        return UpdateCheckOutcome::RequestFailed;
    }
    const QString answer = TrimVersionAnswer(body);
    if (!IsWellFormedVersionTag(answer)) {
        LogError(place, QStringLiteral("the answer is no version tag"));
        return UpdateCheckOutcome::Malformed;
    }
    // Exact, case-sensitive comparison: an answer "Wavelux_4.0.5" with a trailing CR LF trims to
    // "Wavelux_4.0.5", differs from "Wavelux_4.0.4" and goes on to the starter.
    if (answer == QLatin1String(ProgramVersionTag))
        return UpdateCheckOutcome::Current;
    if (!startProcess(updaterPath, {languageCode}))
        return UpdateCheckOutcome::UpdaterNotStarted;
    return UpdateCheckOutcome::UpdaterStarted;
}

} // namespace wavelux
