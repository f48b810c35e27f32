#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace wavelux {

// One station as the catalogue build hands it to the main thread, fields in
// the order of the station row.
struct StationRecord {
    qint32 id = 0;
    qint32 country = 0;
    qint32 genre = 0;
    QString name;
    QString desc;
    QString image; // logo address; empty unless http or https
    QString genre_sait;
    QString country_site; // never filled
    QString tip;
    QString featured; // "true" marks a recommended station
    QByteArray hi;    // stream addresses, UTF-8; empty unless http or https
    QByteArray low;
    QByteArray med;
    bool izbcheck = false;
    bool Selection = false;
};

// A country or genre filter item.
struct FilterRecord {
    qint32 id = 0;
    QString name;
};

struct CatalogueRecords {
    std::vector<FilterRecord> countrys;
    std::vector<FilterRecord> genres;
    std::vector<StationRecord> channels; // index == id
};

} // namespace wavelux
