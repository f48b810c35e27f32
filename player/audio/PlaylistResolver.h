#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wavelux {

// Recognises .pls and .m3u playlists and picks their first http(s) entry.
class PlaylistResolver {
public:
    // By the Content-Type (parameters ignored) or, when it says nothing, the address's path.
    static bool isPlaylist(std::string_view contentType, std::string_view url);
    // The first entry of a PLS (File1=..., or the first FileN line) or M3U body
    // whose scheme is http or https; none when there is no such entry.
    static std::optional<std::string> firstEntry(std::string_view body);
};

// True for http:// and https:// addresses (scheme in any case).
bool IsHttpUrl(std::string_view url);

} // namespace wavelux
