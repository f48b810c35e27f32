/*
 * Wraps libzip for the catalogue archive. The constructor opens the file read-only with
 * consistency checks and keeps the password. readFirstEntry opens entry 0 with that password and
 * hands it to the caller in pieces of up to 64 KiB, holding its size to a cap; firstEntry is the
 * same read collected into one byte array. Every failure becomes a std::runtime_error through
 * Fail. The archive is closed with zip_discard, so nothing is written back.
 */
#include "logic/catalogue/CatalogueArchive.h"

#include <QFile>
#include <stdexcept>
#include <string>
#include <zip.h>

namespace wavelux {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what);
}

struct FileCloser {
    // Closes the entry handle when its unique_ptr goes out of scope, including when Fail throws
    // partway through a read.
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// AES entries of the AE-2 kind store no CRC (0) and are checked by their
// authentication code instead, which the decryption layer verifies before the
// end of data reaches the CRC check; this libzip still checks the CRC then.
bool IsAe2CrcQuirk(zip_file_t* file, const zip_stat_t& st, qint64 read) {
    const bool aes =
        (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
        (st.encryption_method == ZIP_EM_AES_128 || st.encryption_method == ZIP_EM_AES_192 ||
         st.encryption_method == ZIP_EM_AES_256);
    // The read error is let pass only when all of these hold: the entry is AES, it states a CRC of
    // 0, its stated size equals the bytes already read, and the error is a CRC mismatch. Any other
    // read error still fails.
    return aes && (st.valid & ZIP_STAT_CRC) && st.crc == 0 && (st.valid & ZIP_STAT_SIZE) &&
           qint64(st.size) == read && zip_error_code_zip(zip_file_get_error(file)) == ZIP_ER_CRC;
}

} // namespace

void CatalogueArchive::Closer::operator()(zip* archive) const {
    // zip_discard closes the archive without writing any changes, which fits an archive opened
    // read-only.
    zip_discard(archive);
}

CatalogueArchive::CatalogueArchive(const QString& path, const QByteArray& password)
    : password_(password) {
    int error = 0;
    archive_.reset(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive_) {
        zip_error_t e;
        // zip_open gives only an error code, so the code is wrapped in a zip_error_t to get its
        // text, and the wrapper is released before Fail throws.
        zip_error_init_with_code(&e, error);
        const std::string text = zip_error_strerror(&e);
        zip_error_fini(&e);
        Fail("archive cannot be opened: " + text);
    }
}

CatalogueArchive::~CatalogueArchive() = default;

QByteArray CatalogueArchive::firstEntry(qint64 maxBytes) const {
    QByteArray text;
    readFirstEntry([&](qint64 size) { text.reserve(qsizetype(size)); },
                   [&](const char* data, qsizetype length) { text.append(data, length); },
                   maxBytes);
    return text;
}

void CatalogueArchive::readFirstEntry(const std::function<void(qint64)>& size,
                                      const std::function<void(const char*, qsizetype)>& consume,
                                      qint64 maxBytes) const {
    if (zip_get_num_entries(archive_.get(), 0) < 1)
        Fail("archive has no entries");
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_.get(), 0, 0, &st) != 0)
        Fail("first entry unreadable");
    // The stated size is checked before the entry is opened. The loop checks again, because the
    // stated size may be absent or may not match the data.
    if ((st.valid & ZIP_STAT_SIZE) && qint64(st.size) > maxBytes)
        Fail("first entry too large");

    std::unique_ptr<zip_file_t, FileCloser> file(
        zip_fopen_index_encrypted(archive_.get(), 0, 0, password_.constData()));
    if (!file)
        Fail(std::string("wrong password or damaged entry: ") + zip_strerror(archive_.get()));
    // The size callback is called exactly once, before any data is handed on.
    size((st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0);
    char buffer[65536];
    qint64 read = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        // The quirk is tested before the general read failure, so an AE-2 entry that read fully
        // ends normally instead of throwing.
        if (n < 0 && IsAe2CrcQuirk(file.get(), st, read))
            break;
        if (n < 0)
            Fail(std::string("wrong password or damaged entry: ") + zip_file_strerror(file.get()));
        if (n == 0)
            break;
        // The check runs before the piece is handed on. With maxBytes 100000, the first piece of
        // 65536 passes; a second piece of 65536 would make 131072, so Fail throws and that piece
        // never reaches consume.
        if (read + n > maxBytes)
            Fail("first entry too large");
        read += n;
        consume(buffer, qsizetype(n));
    }
}

} // namespace wavelux
