/*
 * Composes the station list from a catalogue. The constructor keeps only the stations whose name
 * has a sort key, in alphabet order, and copies their lower-cased name and filter fields;
 * FilterChannels then walks that order once per pass. Without a filter it makes a featured pass
 * and then a non-featured pass, each led by a header row when there is no search; with a filter it
 * makes one mixed pass. The free functions apply the same substring search to the favourites panel
 * and order the filter entries.
 */
#include "logic/lists/StationList.h"

#include "logic/lists/SortAlphabet.h"

namespace wavelux {

StationList::StationList(const std::vector<StationRecord>& channels) {
    const std::vector<int> order = AlphabetOrder(
        int(channels.size()), [&](int i) { return QStringView(channels[size_t(i)].name); });
    ordered_.reserve(order.size());
    for (int i : order) {
        const StationRecord& s = channels[size_t(i)];
        ordered_.push_back(
            {s.id, s.genre, s.country, s.featured == u"true", SearchFold(s.name), s.tip});
    }
}

std::vector<int> StationList::Createitemchannel() const {
    return FilterChannels({}, {});
}

std::vector<int> StationList::FilterChannels(const ChannelFilter& filter,
                                             const QString& search) const {
    const QString folded = SearchFold(search);
    const auto passesSearch = [&](const Row& r) {
        return folded.isEmpty() || r.folded.contains(folded);
    };
    std::vector<int> rows;
    if (filter.anyOn()) {
        for (const Row& r : ordered_)
            if ((!filter.genreOn || r.genre == filter.genreId) &&
                (!filter.countryOn || r.country == filter.countryId) &&
                (!filter.typeOn || r.tip == filter.typeText) && passesSearch(r))
                rows.push_back(r.id);
        return rows;
    }
    const bool headers = search.isEmpty();
    for (const bool featuredPass : {true, false}) {
        // A header is pushed even when its pass holds no station.
        if (headers)
            rows.push_back(featuredPass ? RecommendedHeaderRow : AllStationsHeaderRow);
        for (const Row& r : ordered_)
            if (r.featured == featuredPass && passesSearch(r))
                rows.push_back(r.id);
    }
    return rows;
}

bool PassesSearch(const QString& name, const QString& search) {
    return search.isEmpty() || SearchFold(name).contains(SearchFold(search));
}

FavouritesPanel FilterIzb(const std::vector<QString>& favouriteNames,
                          const std::vector<QString>& myChannelNames, const QString& search) {
    const auto passing = [&](const std::vector<QString>& names) {
        std::vector<int> out;
        for (size_t i = 0; i < names.size(); ++i)
            if (PassesSearch(names[i], search))
                out.push_back(int(i));
        return out;
    };
    return {passing(favouriteNames), passing(myChannelNames)};
}

std::vector<int> FilterEntryOrder(const std::vector<FilterRecord>& items) {
    // A single entry also gives an empty order.
    if (items.size() < 2)
        return {};
    return AlphabetOrder(int(items.size()),
                         [&](int i) { return QStringView(items[size_t(i)].name); });
}

} // namespace wavelux
