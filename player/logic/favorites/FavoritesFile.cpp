/*
 * Keeps favourites as keys in a line file. Each change reads the whole file, edits its line list
 * and writes it back. FavoriteRows matches catalogue rows against keys that were already read.
 */
#include "logic/favorites/FavoritesFile.h"

#include "logic/LineFile.h"
#include "logic/favorites/FavoriteKey.h"

#include <QSet>

namespace wavelux {

QString FavoritesFilePath(const QString& pathapp) {
    return pathapp + QStringLiteral("izbrannoe.txt");
}

QStringList ReadFavoriteKeys(const QString& pathapp) {
    return ReadLineFile(FavoritesFilePath(pathapp)).lines;
}

bool IsFavoriteKey(const QString& pathapp, const QString& key) {
    return ReadFavoriteKeys(pathapp).contains(key);
}

bool StoreFavoriteKey(const QString& pathapp, const QByteArray& med) {
    const QString path = FavoritesFilePath(pathapp);
    LineFile file = ReadLineFile(path);
    const QString key = EncodeFavoriteKey(med);
    // An equal line already present leaves the file unwritten.
    if (file.lines.contains(key))
        return false;
    file.lines.append(key);
    WriteLineFile(path, file);
    return true;
}

bool RemoveFavoriteKey(const QString& pathapp, const QByteArray& med) {
    const QString path = FavoritesFilePath(pathapp);
    LineFile file = ReadLineFile(path);
    // indexOf finds only the first equal line, so a duplicate line survives one removal.
    const qsizetype at = file.lines.indexOf(EncodeFavoriteKey(med));
    if (at < 0)
        return false;
    file.lines.removeAt(at);
    WriteLineFile(path, file);
    return true;
}

std::vector<qint32> FavoriteRows(const QStringList& keys,
                                 const std::vector<StationRecord>& channels) {
    std::vector<qint32> rows;
    // With no keys, no row keys are computed at all.
    if (keys.isEmpty())
        return rows;
    // A set gives fast lookups; rows come from walking the channels, so duplicate keys still give
    // each id once.
    const QSet<QString> lines(keys.begin(), keys.end());
    for (const StationRecord& row : channels)
        if (lines.contains(EncodeFavoriteKey(row.med)))
            rows.push_back(row.id);
    return rows;
}

} // namespace wavelux
