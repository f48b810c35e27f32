// The user-station file: its bytes decoded into lines, each split into a
// station, and the lines written back the way they were read.
#include "logic/LineFile.h"
#include "logic/userstations/MyChannelRecord.h"

#include <cstdlib>
#include <stdexcept>

using namespace wavelux;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    LineFile file;
    try {
        file = DecodeLineFile(bytes);
    } catch (const std::runtime_error&) {
        return 0;
    }
    for (qsizetype i = 0; i < file.lines.size(); ++i) {
        const MyChannelRecord station = SplitMyChannelLine(qint32(i), file.lines[i]);
        if (station.id != qint32(i))
            std::abort();
        // A station without marks in its parts is written and split back unchanged.
        if (!station.name.contains(u'|') && !station.name.contains(u'~') &&
            !station.img.contains(u'|') && !station.img.contains(u'~') &&
            !station.url.contains('|') && !station.url.contains('~')) {
            const QString line = MyChannelLine(station.name, station.url, station.img);
            if (SplitMyChannelLine(qint32(i), line) != station)
                std::abort();
        }
    }
    const LineFile back = DecodeLineFile(EncodeLineFile(file));
    if (back.lines != file.lines)
        std::abort();
    return 0;
}
