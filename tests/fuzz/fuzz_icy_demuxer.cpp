// The ICY demuxer on any body: the first two bytes choose the metadata interval
// (0 is a stream without metadata), the third how the rest is cut into reads.
#include "audio/IcyDemuxer.h"

#include <cstdlib>

using namespace wavelux;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const std::size_t interval = std::size_t(data[0]) | std::size_t(data[1]) << 8;
    const std::size_t piece = std::size_t(data[2]) + 1;
    data += 3;
    size -= 3;

    std::uint64_t audio = 0;
    std::uint64_t lastOffset = 0;
    IcyDemuxer demuxer(
        interval, [&](const std::uint8_t*, std::size_t n) { audio += n; },
        [&](const std::string& text, std::uint64_t offset) {
            // A text ends at the first NUL and only moves forward in the audio.
            if (text.find('\0') != std::string::npos || offset < lastOffset || offset != audio)
                std::abort();
            lastOffset = offset;
        });
    for (std::size_t at = 0; at < size; at += piece)
        demuxer.feed(data + at, std::min(piece, size - at));
    if (demuxer.audioBytes() != audio || audio > size)
        std::abort();
    return 0;
}
