#pragma once

#include "platform/ProcessWide.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

namespace wavelux {

class ProtectedSecretError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Protects short secrets so that only the same user can read them back:
// libsodium secretbox under a random per-user key. The key lives in the Secret
// Service, or in a 0600 key file where no Secret Service answers in time; there
// is no clear-text fallback. Sealed form: nonce followed by the ciphertext.
// Main thread only: asking the Secret Service runs a short local event loop.
class ProtectedSecret {
public:
    struct Options {
        bool useSecretService = true;
        QString keyFilePath; // empty: DefaultKeyFilePath()
        QString service = QStringLiteral("Wavelux");
        int answerTimeoutMs = 3000; // how long the Secret Service may take
    };

    // $XDG_CONFIG_HOME/Wavelux/wavelux.key
    static QString DefaultKeyFilePath();

    ProtectedSecret();
    explicit ProtectedSecret(Options options);
    ~ProtectedSecret();
    ProtectedSecret(const ProtectedSecret&) = delete;
    ProtectedSecret& operator=(const ProtectedSecret&) = delete;

    // Both throw ProtectedSecretError.
    QByteArray Protect(const QByteArray& plain);
    QByteArray Unprotect(const QByteArray& sealed);

    // Asks the Secret Service for the key, once: it runs the local event loop
    // for up to the answer time-out. Protect and Unprotect ask it themselves
    // when it has not been asked yet.
    void AskService();

private:
    enum class ServiceState { Unasked, HasKey, NoEntry, Unavailable };

    bool StoreInService(const QByteArray& key);
    std::optional<QByteArray> KeyFromFile() const;
    QByteArray StoreInFile(const QByteArray& key) const;
    QByteArray NewKey();

    Options options_;
    ServiceState serviceState_ = ServiceState::Unasked;
    QByteArray serviceKey_;
};

template <> ProtectedSecret& DefaultInstance<ProtectedSecret>();
inline ProtectedSecret& CurrentProtectedSecret() {
    return Current<ProtectedSecret>();
}

} // namespace wavelux
