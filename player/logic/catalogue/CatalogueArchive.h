#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

struct zip;

namespace wavelux {

// The password-protected catalogue archive (traditional PKWARE or AES entries).
// Any thread; one instance per thread. Every failure throws std::runtime_error.
class CatalogueArchive {
public:
    static constexpr qint64 kMaxEntryBytes = 256LL * 1024 * 1024;

    CatalogueArchive(const QString& path, const QByteArray& password);
    ~CatalogueArchive();

    // The first entry in the archive's order, decrypted and inflated. A read or
    // check failure counts as a wrong password: with the traditional scheme a
    // wrong password can pass the header check and only fail while reading.
    QByteArray firstEntry(qint64 maxBytes = kMaxEntryBytes) const;
    // The same entry handed to `consume` a piece at a time, never held whole,
    // with the same checks and failures; `size` first gets the byte count the
    // archive states (0 when it states none).
    void readFirstEntry(const std::function<void(qint64 size)>& size,
                        const std::function<void(const char* data, qsizetype length)>& consume,
                        qint64 maxBytes = kMaxEntryBytes) const;

private:
    struct Closer {
        void operator()(zip* archive) const;
    };
    std::unique_ptr<zip, Closer> archive_;
    QByteArray password_;
};

} // namespace wavelux
