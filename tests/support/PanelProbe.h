#pragma once

#include "CatalogueFixtures.h"
#include "windows/main/FMain.h"
#include "windows/main/StationListModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTest>

namespace wavelux::test {

// A catalogue station with only a title and a medium address (no logo).
inline StationFixture MedStation(const char* title, const char* med) {
    StationFixture station;
    station.title = QString::fromUtf8(title);
    station.url_med = QString::fromLatin1(med);
    station.img.clear();
    return station;
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The favourites panel by name: favourite copies marked "*", then user stations.
inline QStringList PanelNames(const TMain& main) {
    QStringList names;
    for (const auto& entry : main.favoriteRows->Entries()) {
        if (entry.kind == StationListModel::Kind::Favorite)
            names << QStringLiteral("*") + main.c_channelsizb[size_t(entry.index)].data.name;
        else if (entry.kind == StationListModel::Kind::MyChannel)
            names << main.c_mychannels[size_t(entry.index)].data.name;
    }
    return names;
}

// The list row that shows entry `index` of `kind`, or -1.
inline int RowOfEntry(const StationListModel* rows, StationListModel::Kind kind, int index) {
    return rows->RowOf(kind, index);
}

} // namespace wavelux::test
