/*
 * Turns a loaded catalogue document into plain records on a worker thread. One list reader is made
 * over each of the document's channel, country and genre lists, and each feeds ReadPrefix, which
 * keeps the entries read before the first one that throws. Logo and stream addresses that are not
 * http or https are emptied here, so later code only ever sees a web address or nothing.
 */
#include "logic/catalogue/BuildCatalogue.h"

#include "logic/catalogue/XmlReaders.h"
#include "net/HttpAddress.h"

namespace wavelux {

namespace {

// Reads entries 0..count-1 until the first that throws; keeps those before it.
template <class Record, class ReadOne>
void ReadPrefix(int count, std::vector<Record>& out, ReadOne readOne) noexcept {
    // The catch also takes failures of reserve and push_back, so the noexcept function does not
    // end the program; the entries already pushed are kept.
    try {
        out.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            out.push_back(readOne(i));
    } catch (...) {
    }
}

FilterRecord ReadFilter(const XmlListReader& list, int i) {
    FilterRecord r;
    r.id = list.integer(i, "id");
    r.name = list.str(i, "name");
    return r;
}

QByteArray StreamAddress(const XmlListReader& list, int i, const char* field) {
    // Stream addresses stay as UTF-8 bytes, the form the record keeps them in.
    QByteArray address = list.utf8(i, field);
    return IsHttpAddress(QByteArrayView(address)) ? address : QByteArray();
}

StationRecord ReadStation(const XmlListReader& list, int i) {
    StationRecord r;
    // The id is the row's position in the list, so channels[id] finds its row. No id field is read
    // from the document for stations.
    r.id = i;
    r.country = list.integer(i, "country");
    r.genre = list.integer(i, "genre_id");
    r.name = list.str(i, "title");
    r.desc = list.str(i, "desc");
    r.image = list.str(i, "img");
    // A logo address that is not http or https is dropped, so the logo worker gets no job for it.
    if (!IsHttpAddress(r.image))
        r.image.clear();
    r.genre_sait = list.str(i, "genre_sait");
    r.tip = list.str(i, "tip");
    r.featured = list.str(i, "featured");
    r.hi = StreamAddress(list, i, "url_hi");
    r.low = StreamAddress(list, i, "url_low");
    r.med = StreamAddress(list, i, "url_med");
    return r;
}

} // namespace

CatalogueRecords BuildCatalogueThread(const XmlDocument& doc) noexcept {
    CatalogueRecords records;
    const XmlListReader channels(doc, "channels");
    const XmlListReader countries(doc, "countries");
    const XmlListReader genres(doc, "genres");
    ReadPrefix(countries.count(), records.countrys,
               [&](int i) { return ReadFilter(countries, i); });
    ReadPrefix(genres.count(), records.genres, [&](int i) { return ReadFilter(genres, i); });
    ReadPrefix(channels.count(), records.channels, [&](int i) { return ReadStation(channels, i); });
    return records;
}

} // namespace wavelux
