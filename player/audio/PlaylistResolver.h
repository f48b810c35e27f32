#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wavelux {

// Recognises .pls and .m3u playlists and picks their first http(s) entry.
class PlaylistResolver {
public:
    // Whether a response is a playlist. A body that starts like audio is audio;
    // else the Content-Type decides (parameters ignored), and only when it says
    // nothing (absent, text/plain, application/octet-stream) does the path of
    // `url`, the address that answered, break the tie.
    static bool isPlaylist(std::string_view contentType, std::string_view url,
                           std::string_view bodyStart = {});
    // The first bytes are an MPEG audio frame header (ADTS too), an ID3 tag, an
    // Ogg page or a FLAC stream marker.
    static bool startsLikeAudio(std::string_view bodyStart);
    // Bytes that startsLikeAudio needs to decide.
    static constexpr std::size_t kSniffBytes = 4;
    // The first entry of a PLS (File1=..., or the first FileN line) or M3U body
    // whose scheme is http or https; none when there is no such entry.
    static std::optional<std::string> firstEntry(std::string_view body);
};

// True for http:// and https:// addresses (scheme in any case).
bool IsHttpUrl(std::string_view url);

} // namespace wavelux
