#pragma once

#include "logic/catalogue/XmlDocument.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace wavelux {

class NetworkClient;

// Where the catalogue comes from; configuration values, none built in.
struct CatalogueSource {
    QString primaryHost;  // base address, e.g. "http://host:8080"
    QString fallbackHost; // an empty host fails like a dead one
    QByteArray password;
};

// The settings store's "update" value.
struct RefreshDateStore {
    std::function<QDateTime()> read;            // the current date and time when missing
    std::function<void(const QDateTime&)> save; // writes "update"
};

struct LoadXmlContext {
    QString pathapp; // data folder, ending in "/"
    QString languageCode;
    CatalogueSource source;
    NetworkClient* client = nullptr;
    RefreshDateStore update;
    std::function<QDateTime()> now = [] {
        return QDateTime::currentDateTime();
    };
};

// Both hosts failed where the archive could not be kept.
class CatalogueDownloadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LoadXmlResult {
    bool downloaded = false; // a new archive replaced the kept one
    bool opened = false;     // `doc` holds the catalogue of the archive
};

// "RUWX.zip" for "ru", "ENWX.zip" for any other code, in `pathapp`.
QString CatalogueArchivePath(const QString& pathapp, const QString& languageCode);
// The server path of the language's archive, the same on both hosts.
QString CatalogueServerPath(const QString& languageCode);

// Downloads the archive when missing, forced (`updateTag` 1) or due by the
// refresh date, opens it and loads its first entry into `doc`. A download is
// staged in a temporary file beside the archive and moved over it only when it
// is complete, opens with the password and holds a catalogue; otherwise the
// kept archive and "update" stay as they were. Throws CatalogueDownloadError
// when a missing or forced archive cannot be had from either host (the tag
// then stays 1); every other failure goes to LogError and leaves `doc` as it
// was. Blocks while it downloads; not while a build reads `doc`.
LoadXmlResult LoadXml(const LoadXmlContext& context, int& updateTag, XmlDocument& doc);

// Removes the staged downloads (`*.part` beside the archives) that a killed
// player left in `pathapp`. At start, before any download; returns what it
// could not remove.
QStringList RemoveStaleCatalogueDownloads(const QString& pathapp);

// The document of a kept archive; throws on any failure.
XmlDocument OpenCatalogueArchive(const QString& path, const QByteArray& password);

} // namespace wavelux
