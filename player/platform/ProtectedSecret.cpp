/*
 * Seals secrets with libsodium secretbox under a per-user key, kept through QtKeychain in the
 * Secret Service or in a key file. Protect and Unprotect first call AskService, which asks the
 * service only while the state is Unasked. Protect seals with the service key, else the file key,
 * else a new key that NewKey puts in the service when it had no entry, and in the file otherwise.
 * Unprotect tries the service key and then the file key, so data sealed under either still opens.
 * Each keychain call waits in a local event loop bounded by the answer time-out.
 */
#include "platform/ProtectedSecret.h"

#include "common/UniqueFd.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <qt6keychain/keychain.h>
#include <sodium.h>
#include <sys/stat.h>

namespace wavelux {
namespace {

constexpr int KeySize = crypto_secretbox_KEYBYTES;
const QString ServiceEntry = QStringLiteral("proxy-password-key");

[[noreturn]] void Fail(const QString& text) {
    throw ProtectedSecretError(text.toStdString());
}

QString ErrnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

struct JobOutcome {
    bool answered = false;
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;
};

// Runs a keychain job and waits at most `timeoutMs` for its answer. The job
// deletes itself when it finishes, also after we stopped waiting.
JobOutcome RunBounded(QKeychain::Job* job, int timeoutMs) {
    // The outcome is shared with the finished handler, so a job that answers after this function
    // returned still writes into a live object.
    auto outcome = std::make_shared<JobOutcome>();
    QEventLoop loop;
    // The QPointer turns null once the loop is destroyed, so a late answer does not quit a loop
    // that is gone.
    QPointer<QEventLoop> waiting(&loop);
    // Keeps QtKeychain from using its insecure storage when no secure backend is there.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(ServiceEntry);
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome, waiting](QKeychain::Job* done) {
        outcome->answered = true;
        outcome->error = done->error();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            outcome->data = read->binaryData();
        if (waiting)
            waiting->quit();
    });
    // The timer is tied to the loop, so it dies with it. When it fires first, answered stays
    // false.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job can finish inside start(). A quit() sent before exec() does not end the loop, so
    // waiting then would last the full time-out.
    if (!outcome->answered)
        loop.exec();
    return *outcome;
}

// A usable key file: ours, a regular file, exactly one key long. Group or
// other access is taken away before the key is trusted.
std::optional<QByteArray> ReadKeyFile(const QString& path) {
    // O_NOFOLLOW refuses a symbolic link at the path.
    UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    // A file of another type, owner or size counts as no key, and Protect then makes a new key.
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || info.st_size != KeySize)
        return std::nullopt;
    // A mode of 0644 shares bits with 077, so it is narrowed to 0600 first. If that fails, the key
    // is not used.
    if ((info.st_mode & 077) != 0 && ::fchmod(fd.get(), 0600) != 0)
        return std::nullopt;
    QByteArray key(KeySize, Qt::Uninitialized);
    // A short read also counts as no key.
    if (::read(fd.get(), key.data(), KeySize) != KeySize)
        return std::nullopt;
    return key;
}

} // namespace

template <> ProtectedSecret& DefaultInstance<ProtectedSecret>() {
    static ProtectedSecret secret;
    return secret;
}

QString ProtectedSecret::DefaultKeyFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Wavelux/wavelux.key");
}

ProtectedSecret::ProtectedSecret()
    : ProtectedSecret(Options{}) {}

ProtectedSecret::ProtectedSecret(Options options)
    : options_(std::move(options)) {
    if (options_.keyFilePath.isEmpty())
        options_.keyFilePath = DefaultKeyFilePath();
    // Starting as Unavailable means AskService never runs a keychain job, and keys go only to the
    // file.
    if (!options_.useSecretService)
        serviceState_ = ServiceState::Unavailable;
    // sodium_init returns a negative value only on failure; a repeated call is not an error.
    if (sodium_init() < 0)
        Fail(QStringLiteral("libsodium cannot start"));
}

ProtectedSecret::~ProtectedSecret() {
    if (!serviceKey_.isEmpty())
        sodium_memzero(serviceKey_.data(), serviceKey_.size());
}

QByteArray ProtectedSecret::Protect(const QByteArray& plain) {
    AskService();
    // When the service key is not available and the file key is unusable, value_or leaves key
    // empty, which calls for a new key.
    QByteArray key =
        serviceState_ == ServiceState::HasKey ? serviceKey_ : KeyFromFile().value_or(QByteArray());
    if (key.isEmpty())
        key = NewKey();
    // Layout: the nonce, then the MAC and ciphertext as crypto_secretbox_easy writes them. A
    // 10-byte secret seals to 24 + 16 + 10 = 50 bytes.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(),
                      Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()), plain.size(),
                          nonce, reinterpret_cast<const unsigned char*>(key.constData()));
    // QByteArray is implicitly shared, so data() detaches key before the wipe and serviceKey_
    // keeps its key for later calls.
    sodium_memzero(key.data(), key.size());
    return sealed;
}

QByteArray ProtectedSecret::Unprotect(const QByteArray& sealed) {
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Anything shorter cannot hold even an empty secret's nonce and MAC.
    if (sealed.size() < overhead)
        Fail(QStringLiteral("protected data too short"));
    AskService();
    QList<QByteArray> keys;
    if (serviceState_ == ServiceState::HasKey)
        keys.append(serviceKey_);
    if (auto fileKey = KeyFromFile())
        keys.append(*fileKey);
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    QByteArray plain(sealed.size() - overhead, Qt::Uninitialized);
    for (const QByteArray& key : keys) {
        // The length passed covers the MAC and ciphertext. A wrong key fails the MAC check, and
        // the next key is tried.
        if (crypto_secretbox_open_easy(
                reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                sealed.size() - crypto_secretbox_NONCEBYTES, nonce,
                reinterpret_cast<const unsigned char*>(key.constData())) == 0)
            return plain;
    }
    // The two messages tell "no key found" apart from "keys found, none opened it".
    Fail(keys.isEmpty() ? QStringLiteral("no key to unprotect with")
                        : QStringLiteral("protected data does not open with this user's key"));
}

void ProtectedSecret::AskService() {
    if (serviceState_ != ServiceState::Unasked)
        return;
    auto outcome =
        RunBounded(new QKeychain::ReadPasswordJob(options_.service), options_.answerTimeoutMs);
    // After a time-out the service counts as Unavailable, so later calls do not wait again and new
    // keys go to the file.
    if (!outcome.answered) {
        serviceState_ = ServiceState::Unavailable;
    } else if (outcome.error == QKeychain::NoError && outcome.data.size() == KeySize) {
        serviceState_ = ServiceState::HasKey;
        serviceKey_ = outcome.data;
    } else if (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound) {
        // An entry that holds no key is replaced by the next new key.
        serviceState_ = ServiceState::NoEntry;
    } else {
        serviceState_ = ServiceState::Unavailable;
    }
    // The outcome's copy of the key is wiped; serviceKey_ holds its own.
    if (!outcome.data.isEmpty())
        sodium_memzero(outcome.data.data(), outcome.data.size());
}

bool ProtectedSecret::StoreInService(const QByteArray& key) {
    auto* job = new QKeychain::WritePasswordJob(options_.service);
    job->setBinaryData(key);
    const auto outcome = RunBounded(job, options_.answerTimeoutMs);
    // A time-out or any error marks the service Unavailable, so NewKey falls back to the file and
    // no later call asks the service again.
    if (outcome.answered && outcome.error == QKeychain::NoError) {
        serviceState_ = ServiceState::HasKey;
        serviceKey_ = key;
        return true;
    }
    serviceState_ = ServiceState::Unavailable;
    return false;
}

std::optional<QByteArray> ProtectedSecret::KeyFromFile() const {
    return ReadKeyFile(options_.keyFilePath);
}

// Writes the key under a temporary name (created 0600) and links it into
// place, so that no reader sees a partial key and an existing key is kept.
QByteArray ProtectedSecret::StoreInFile(const QByteArray& key) const {
    const QString& path = options_.keyFilePath;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        Fail(QStringLiteral("cannot create the folder of %1").arg(path));
    // mkostemp fills in the six X's and creates the file exclusively.
    QByteArray tmpName = QFile::encodeName(path) + ".XXXXXX";
    UniqueFd fd(::mkostemp(tmpName.data(), O_CLOEXEC));
    if (!fd)
        Fail(QStringLiteral("cannot create a key file beside %1: %2").arg(path, ErrnoText()));
    // fsync before linking, so the key's bytes are on disk before its final name appears.
    const bool written =
        ::write(fd.get(), key.constData(), KeySize) == KeySize && ::fsync(fd.get()) == 0;
    fd.reset();
    const QByteArray target = QFile::encodeName(path);
    QByteArray result = key;
    bool placed = false;
    if (written) {
        // link fails with EEXIST instead of replacing a file, so a key already placed by another
        // writer is kept.
        placed = ::link(tmpName.constData(), target.constData()) == 0;
        if (!placed && errno == EEXIST) {
            // A usable key already there is returned in place of ours, so every caller seals with
            // the same key.
            if (auto existing = ReadKeyFile(path)) {
                result = *existing;
                placed = true;
            } else {
                // A file at the path that is no usable key is replaced.
                placed = ::rename(tmpName.constData(), target.constData()) == 0;
            }
        }
    }
    // errno is read before unlink, which could change it.
    const QString reason = ErrnoText();
    ::unlink(tmpName.constData());
    if (!placed)
        Fail(QStringLiteral("cannot write the key file %1: %2").arg(path, reason));
    return result;
}

QByteArray ProtectedSecret::NewKey() {
    QByteArray key(KeySize, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    // The key goes to the service only when it answered with no entry. A failed store, or any
    // other state, goes to the file, which may hand back an existing key instead.
    if (serviceState_ == ServiceState::NoEntry && StoreInService(key))
        return key;
    return StoreInFile(key);
}

} // namespace wavelux
