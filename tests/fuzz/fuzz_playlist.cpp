// The playlist reader: the first line is the answer's Content-Type, the second
// its address, the rest the body.
#include "audio/PlaylistResolver.h"

#include <cstdlib>

using namespace wavelux;

namespace {

std::string_view takeLine(std::string_view& rest) {
    const std::size_t eol = rest.find('\n');
    const std::string_view line = rest.substr(0, eol);
    rest = eol == std::string_view::npos ? std::string_view{} : rest.substr(eol + 1);
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view type = takeLine(rest);
    const std::string_view url = takeLine(rest);
    (void)PlaylistResolver::isPlaylist(type, url);
    const auto entry = PlaylistResolver::firstEntry(rest);
    // An entry is an http(s) address taken from the body, on one line.
    if (entry && (!IsHttpUrl(*entry) || entry->find('\n') != std::string::npos ||
                  rest.find(*entry) == std::string_view::npos))
        std::abort();
    return 0;
}
