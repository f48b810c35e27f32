#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <optional>
#include <sys/types.h>

namespace wavelux {

// The control message between a second player or the updater and the running
// player: the line "WXMESSAGES <lParam>\n", answered "OK\n" once handled.
inline constexpr int ControlAnswerTimeoutMs = 5000;

QByteArray ControlMessageLine(qint64 lParam);
// The lParam of a well-formed line (without its line end), else none; a
// number outside the signed 32-bit range is not well-formed.
std::optional<qint64> ParseControlMessageLine(QByteArrayView line);

// Whether the process at the other end of a connected local socket runs as `uid`.
bool PeerIsUser(qintptr socketDescriptor, uid_t uid);

// The running player's end. Only processes of the same user get through.
// Lives on the main thread: ControlMessage is emitted there, and the answer is
// written when its handlers have returned. A message waits while nothing is
// connected to ControlMessage, and is handled from the event loop once
// something is, so that "OK" always means handled.
class ControlServer : public QObject {
    Q_OBJECT
public:
    explicit ControlServer(QObject* parent = nullptr);

    // `removeStale`: take over the name from what a dead player left, or what
    // was planted there (a file, an empty folder, a link), when it is this
    // user's; only the holder of the single-instance lock may do so. Without
    // it anything at the name is left alone and nothing listens. `why` says
    // what stood in the way.
    bool Listen(const QString& socketPath, bool removeStale, QString* why = nullptr);

signals:
    void ControlMessage(qint64 lParam);

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    void Accept();
    void Serve(QLocalSocket* socket);
    void ServeWaiting();
    bool Handled() const;

    QLocalServer server_;
};

// Sends one control message and waits for the answer, at most `timeoutMs` in
// all. Returns whether it was answered; returns in any case. Blocks the caller.
bool SendControlMessage(const QString& socketPath, qint64 lParam,
                        int timeoutMs = ControlAnswerTimeoutMs);

// The second start's hand-over: sends as SendControlMessage, and tries again
// while no player answers yet (one that has just taken the lock may not
// listen yet) until `waitMs` have passed; a try under way still gets its
// answer time. Returns whether it was answered.
bool HandOverControlMessage(const QString& socketPath, qint64 lParam,
                            int waitMs = ControlAnswerTimeoutMs);

} // namespace wavelux
