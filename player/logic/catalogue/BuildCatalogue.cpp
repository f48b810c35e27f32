#include "logic/catalogue/BuildCatalogue.h"

#include "logic/catalogue/XmlReaders.h"
#include "net/HttpAddress.h"

namespace wavelux {

namespace {

// Reads entries 0..count-1 until the first that throws; keeps those before it.
template <class Record, class ReadOne>
void ReadPrefix(int count, std::vector<Record>& out, ReadOne readOne) noexcept {
    try {
        out.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            out.push_back(readOne(i));
    } catch (...) {
    }
}

FilterRecord ReadFilter(const XmlDocument& doc, const char* list, int i) {
    FilterRecord r;
    r.id = XmlItemInt(doc, list, i, "id");
    r.name = XmlItemStr(doc, list, i, "name");
    return r;
}

QByteArray StreamAddress(const QString& text) {
    return IsHttpAddress(text) ? text.toUtf8() : QByteArray();
}

StationRecord ReadStation(const XmlDocument& doc, int i) {
    constexpr const char* list = "channels";
    StationRecord r;
    r.id = i;
    r.country = XmlItemInt(doc, list, i, "country");
    r.genre = XmlItemInt(doc, list, i, "genre_id");
    r.name = XmlItemStr(doc, list, i, "title");
    r.desc = XmlItemStr(doc, list, i, "desc");
    const QString image = XmlItemStr(doc, list, i, "img");
    r.image = IsHttpAddress(image) ? image : QString();
    r.genre_sait = XmlItemStr(doc, list, i, "genre_sait");
    r.tip = XmlItemStr(doc, list, i, "tip");
    r.featured = XmlItemStr(doc, list, i, "featured");
    r.hi = StreamAddress(XmlItemStr(doc, list, i, "url_hi"));
    r.low = StreamAddress(XmlItemStr(doc, list, i, "url_low"));
    r.med = StreamAddress(XmlItemStr(doc, list, i, "url_med"));
    return r;
}

} // namespace

CatalogueRecords BuildCatalogueThread(const XmlDocument& doc) noexcept {
    CatalogueRecords records;
    const int channels = XmlItemCount(doc, "channels");
    const int countries = XmlItemCount(doc, "countries");
    const int genres = XmlItemCount(doc, "genres");
    ReadPrefix(countries, records.countrys, [&](int i) { return ReadFilter(doc, "countries", i); });
    ReadPrefix(genres, records.genres, [&](int i) { return ReadFilter(doc, "genres", i); });
    ReadPrefix(channels, records.channels, [&](int i) { return ReadStation(doc, i); });
    return records;
}

} // namespace wavelux
