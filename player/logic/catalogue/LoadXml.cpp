/*
 * Gets the catalogue archive and opens it. LoadXml decides whether a download is needed: the
 * archive is missing, the download is forced by tag 1, or the refresh date is due. DownloadArchive
 * then asks the primary host and then the fallback host through TryHost. TryHost streams the body
 * into a temporary file beside the archive, checks that it opens as a catalogue holding all three
 * lists, and renames it over the archive. An accepted download's parsed document is used directly;
 * otherwise the kept archive is opened. Attempt carries the outcome, the document and the reasons
 * from host to host.
 */
#include "logic/catalogue/LoadXml.h"

#include "logic/LogError.h"
#include "logic/catalogue/CatalogueArchive.h"
#include "net/NetworkClient.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <optional>

namespace wavelux {

namespace {

constexpr int kConnectTimeoutMs = 5000;
constexpr int kStallSeconds = 15;
// A host that has not delivered by then counts as failed, so the other host is
// asked and the start goes on.
constexpr int kHostTimeoutMs = 30000;
constexpr qint64 kMaxArchiveBytes = 32LL * 1024 * 1024;
constexpr const char* kOpenPlace = "открытие ZIP";
// QTemporaryFile replaces XXXXXX with random characters. RemoveStaleCatalogueDownloads turns the
// same suffix into a wildcard to find leftovers.
constexpr const char* kStagedPattern = ".XXXXXX.part";

// Accepted: the file arrived, was checked and was moved over the archive. Rejected: a body arrived
// but did not open as a catalogue. Failed: no usable body, no staging file, or the move failed.
enum class Download { Accepted, Rejected, Failed };

struct Attempt {
    Download outcome = Download::Failed;
    XmlDocument doc; // when accepted
    // Reasons pile up across both hosts, so the thrown error or the log line names each host's
    // failure.
    QStringList reasons;
};

XmlDocument CheckedCatalogue(const QString& path, const QByteArray& password) {
    XmlDocument doc = OpenCatalogueArchive(path, password);
    // An archive that opens but lacks any of the three lists is refused here, the same as a wrong
    // password.
    for (const char* list : {"channels", "countries", "genres"})
        if (!doc.childElement(doc.root(), list))
            throw std::runtime_error(std::string("no \"") + list + "\" in the catalogue");
    return doc;
}

// One host: GET into a fresh temporary file beside the archive; on success and
// a valid catalogue, move it over the archive.
Download TryHost(const LoadXmlContext& context, const QString& host, const QString& archive,
                 Attempt& attempt) {
    if (host.isEmpty() || !context.client) {
        attempt.reasons << QStringLiteral("no host");
        return Download::Failed;
    }
    // The staging file sits in the archive's own folder, so the later rename stays within one file
    // system.
    QTemporaryFile staged(archive + QLatin1String(kStagedPattern));
    if (!staged.open()) {
        attempt.reasons << QStringLiteral("cannot stage: %1").arg(staged.errorString());
        return Download::Failed;
    }
    HttpRequest request;
    request.url =
        (host.endsWith(u'/') ? host.chopped(1) : host) + CatalogueServerPath(context.languageCode);
    request.connectTimeoutMs = kConnectTimeoutMs;
    request.stallSeconds = kStallSeconds;
    request.totalTimeoutMs = kHostTimeoutMs;
    request.maxBodyBytes = kMaxArchiveBytes;
    const HttpResult result = context.client->GetToDevice(request, staged);
    // A failed flush also counts as a failure, so a partly written file is never checked or moved.
    if (!result.ok || !staged.flush()) {
        attempt.reasons << QStringLiteral("%1: %2").arg(request.url, result.error);
        return Download::Failed;
    }
    // The file is closed so it can be opened again by name. Auto-remove is still on, so a rejected
    // file is deleted when staged goes out of scope.
    staged.close();
    try {
        attempt.doc = CheckedCatalogue(staged.fileName(), context.source.password);
    } catch (const std::exception& e) {
        attempt.reasons << QStringLiteral("%1: %2").arg(request.url, QString::fromUtf8(e.what()));
        return Download::Rejected;
    }
    // On POSIX, rename replaces the archive in one step, so a later open finds either the old
    // archive or the new one, never a partial file.
    if (std::rename(QFile::encodeName(staged.fileName()).constData(),
                    QFile::encodeName(archive).constData()) != 0) {
        attempt.reasons << QStringLiteral("cannot replace %1").arg(archive);
        return Download::Failed;
    }
    // Auto-remove is turned off once the file has moved, so the destructor does not try to delete
    // it by its staged name.
    staged.setAutoRemove(false);
    return Download::Accepted;
}

Attempt DownloadArchive(const LoadXmlContext& context, const QString& archive) {
    Attempt attempt;
    bool rejected = false;
    // The fallback host is asked only when the primary host's result was not accepted.
    for (const QString& host : {context.source.primaryHost, context.source.fallbackHost}) {
        attempt.outcome = TryHost(context, host, archive, attempt);
        if (attempt.outcome == Download::Accepted)
            return attempt;
        // Rejected outranks Failed. For example, if the primary host sends a bad archive and the
        // fallback host is unreachable, the result is Rejected, so LoadXml logs it instead of
        // throwing.
        rejected = rejected || attempt.outcome == Download::Rejected;
    }
    attempt.outcome = rejected ? Download::Rejected : Download::Failed;
    return attempt;
}

} // namespace

QString CatalogueArchivePath(const QString& pathapp, const QString& languageCode) {
    return pathapp +
           (languageCode == u"ru" ? QStringLiteral("RUWX.zip") : QStringLiteral("ENWX.zip"));
}

QString CatalogueServerPath(const QString& languageCode) {
    return languageCode == u"ru"
               ? QStringLiteral("/player/listradio_zip/list_russian/list_ru.zip")
               : QStringLiteral("/player/listradio_zip/list_english/list_eng.zip");
}

QStringList RemoveStaleCatalogueDownloads(const QString& pathapp) {
    QStringList patterns;
    for (const QString& code : {QStringLiteral("ru"), QStringLiteral("en")})
        patterns << QFileInfo(CatalogueArchivePath(pathapp, code)).fileName() +
                        QString::fromLatin1(kStagedPattern)
                            .replace(QLatin1String("XXXXXX"), QLatin1String("*"));
    QStringList failures;
    QDir dir(pathapp);
    for (const QString& name : dir.entryList(patterns, QDir::Files | QDir::Hidden | QDir::System))
        if (!dir.remove(name))
            failures << dir.filePath(name);
    return failures;
}

XmlDocument OpenCatalogueArchive(const QString& path, const QByteArray& password) {
    // Parsed as it inflates: an entry of many megabytes (of blanks, say) is
    // never held whole beside its tree.
    std::optional<XmlDocument::Parser> parser;
    // The archive object lives only through this statement. The size callback builds the parser
    // with the stated size, and each inflated piece is fed to it.
    CatalogueArchive(path, password)
        .readFirstEntry([&](qint64 size) { parser.emplace(size); },
                        [&](const char* data, qsizetype length) { parser->feed(data, length); });
    // When readFirstEntry returns without throwing, it has already called the size callback, so
    // the parser exists here.
    return parser->finish();
}

LoadXmlResult LoadXml(const LoadXmlContext& context, int& updateTag, XmlDocument& doc) {
    LoadXmlResult result;
    const QString archive = CatalogueArchivePath(context.pathapp, context.languageCode);
    const bool needed = !QFileInfo::exists(archive) || updateTag == 1;
    Attempt attempt;
    if (needed) {
        attempt = DownloadArchive(context, archive);
        if (attempt.outcome == Download::Failed)
            throw CatalogueDownloadError(attempt.reasons.join(u"; ").toStdString());
    }
    // The tag is cleared only after a needed download has not thrown, so a forced download that
    // failed keeps tag 1.
    updateTag = 0;

    if (!needed) {
        const QDateTime now = context.now();
        // With no reader, the due date is now, so the date test below passes and a download is
        // tried.
        const QDateTime due = context.update.read ? context.update.read() : now;
        // Only dates are compared: a due time of 23:00 on the 10th with now at 08:00 on the 10th
        // is already due. An invalid due date also triggers a download.
        if (!due.isValid() || now.date() >= due.date()) {
            attempt = DownloadArchive(context, archive);
            // A failed or refused scheduled download keeps the archive and the
            // date, so the next start tries again.
            if (attempt.outcome == Download::Accepted && context.update.save)
                context.update.save(context.now().addDays(7));
        }
    }

    // A rejected download is logged on either path. A failed scheduled download is not logged, and
    // the kept archive is opened instead.
    if (attempt.outcome == Download::Rejected)
        LogError(QString::fromUtf8(kOpenPlace), attempt.reasons.join(u"; "));
    if (attempt.outcome == Download::Accepted) {
        doc = std::move(attempt.doc);
        result.downloaded = result.opened = true;
        return result;
    }
    // Guarded's result becomes opened; when the open fails, doc keeps what it held.
    result.opened =
        Guarded(kOpenPlace, [&] { doc = OpenCatalogueArchive(archive, context.source.password); });
    return result;
}

} // namespace wavelux
