// The catalogue document as the archive holds it: parsed, then read into the
// station, country and genre records.
#include "logic/catalogue/BuildCatalogue.h"
#include "logic/catalogue/XmlDocument.h"

#include <cstdlib>
#include <stdexcept>

using namespace wavelux;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    XmlDocument doc;
    try {
        doc = XmlDocument::Parse(bytes);
    } catch (const std::runtime_error&) {
        return 0;
    }
    const CatalogueRecords records = BuildCatalogueThread(doc);
    // Each record's id is its index in its list.
    for (std::size_t i = 0; i < records.channels.size(); ++i)
        if (records.channels[i].id != qint32(i))
            std::abort();
    return 0;
}
