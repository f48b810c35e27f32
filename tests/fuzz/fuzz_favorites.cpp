// The favourites file: its bytes decoded into lines, written back the way they
// were read, and matched against a few catalogue rows.
#include "logic/LineFile.h"
#include "logic/favorites/FavoriteKey.h"
#include "logic/favorites/FavoritesFile.h"

#include <cstdlib>
#include <stdexcept>

using namespace wavelux;

namespace {

const std::vector<StationRecord>& Rows() {
    static const std::vector<StationRecord> rows = [] {
        std::vector<StationRecord> r(3);
        for (int i = 0; i < 3; ++i) {
            r[size_t(i)].id = i;
            r[size_t(i)].med = "http://stream.test/med" + QByteArray::number(i);
        }
        return r;
    }();
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    LineFile file;
    try {
        file = DecodeLineFile(bytes);
    } catch (const std::runtime_error&) {
        return 0;
    }
    // A file that was read can be written back, and reads back the same.
    const LineFile back = DecodeLineFile(EncodeLineFile(file));
    if (back.lines != file.lines || back.encoding != file.encoding)
        std::abort();
    for (qint32 row : FavoriteRows(file.lines, Rows()))
        if (!file.lines.contains(EncodeFavoriteKey(Rows()[size_t(row)].med)))
            std::abort();
    for (const QString& line : file.lines)
        (void)EncodeFavoriteKey(line);
    return 0;
}
