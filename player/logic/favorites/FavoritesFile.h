#pragma once

#include "logic/catalogue/CatalogueRecords.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace wavelux {

// The favourites file "izbrannoe.txt" in the data folder: one key a line,
// CR LF after each. Lines that match no station stay as they are; the
// byte-order mark, or its absence, is kept. A missing file (and folder) is
// created empty. Every failure throws std::runtime_error; every write replaces
// the file as a whole. Main thread.

QString FavoritesFilePath(const QString& pathapp);

// The file's lines in file order.
QStringList ReadFavoriteKeys(const QString& pathapp);

// Whether some line equals `key` exactly; reads the file on every call.
bool IsFavoriteKey(const QString& pathapp, const QString& key);

// The file step of adding a favourite: the key of `med` appended as the new
// last line unless a line already equals it. Returns whether it was appended.
bool StoreFavoriteKey(const QString& pathapp, const QByteArray& med);

// The file step of removing a favourite: deletes the first line equal to the
// key of `med`; later equal lines stay. Returns whether a line was deleted.
bool RemoveFavoriteKey(const QString& pathapp, const QByteArray& med);

// Which catalogue rows the keys make favourites: the ids of every row whose
// key equals some line, in catalogue (id) order, each id once. Any thread.
std::vector<qint32> FavoriteRows(const QStringList& keys,
                                 const std::vector<StationRecord>& channels);

} // namespace wavelux
