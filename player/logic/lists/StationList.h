#pragma once

#include "logic/catalogue/CatalogueRecords.h"

#include <QString>
#include <vector>

namespace wavelux {

// Which filters are on and what they compare.
struct ChannelFilter {
    bool genreOn = false;
    qint32 genreId = 0;
    bool countryOn = false;
    qint32 countryId = 0;
    bool typeOn = false;
    QString typeText; // the chosen type entry's name, compared whole with `tip`

    bool anyOn() const { return genreOn || countryOn || typeOn; }
};

// Entries of a composed station list: station ids, or one of the two headers.
inline constexpr int RecommendedHeaderRow = -1;
inline constexpr int AllStationsHeaderRow = -2;

// The station list's composition over one catalogue, as row ids in display
// order. Built once per catalogue (keys and folded names kept in alphabet
// order), then each composition is one pass. Main thread or any one thread.
class StationList {
public:
    explicit StationList(const std::vector<StationRecord>& channels);

    // Recommended header, featured stations, all-stations header, the others.
    std::vector<int> Createitemchannel() const;
    // No filter on: as above, headers only when `search` is empty; any filter
    // on: every station passing the filters and the search, mixed, no headers.
    std::vector<int> FilterChannels(const ChannelFilter& filter, const QString& search) const;

private:
    struct Row {
        qint32 id;
        qint32 genre;
        qint32 country;
        bool featured;
        QString folded; // lower-cased name
        QString tip;
    };
    std::vector<Row> ordered_; // listed stations only, in alphabet order
};

// True when `search` is empty or its lower case occurs in the lower-cased name.
bool PassesSearch(const QString& name, const QString& search);

// The favourites panel: favourite copies, then user stations, each in array
// order, those whose names pass the search. Returns indices into each array.
struct FavouritesPanel {
    std::vector<int> favourites;
    std::vector<int> myChannels;
};
FavouritesPanel FilterIzb(const std::vector<QString>& favouriteNames,
                          const std::vector<QString>& myChannelNames, const QString& search);

// Filter entries in alphabet order of their names; none with fewer than two.
std::vector<int> FilterEntryOrder(const std::vector<FilterRecord>& items);

} // namespace wavelux
