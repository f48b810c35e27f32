/*
 * Decides from the first bytes, the Content-Type and the address whether an HTTP response is a
 * playlist, and picks one http(s) address out of PLS or M3U text. Audio sniffing runs first, so a
 * mislabelled stream is not read as a playlist.
 */
#include "audio/PlaylistResolver.h"

#include "audio/HttpHeaders.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace wavelux {

namespace {

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

constexpr std::array kPlaylistTypes = {
    "audio/x-scpls", "audio/scpls",           "application/pls+xml",           "audio/x-mpegurl",
    "audio/mpegurl", "application/x-mpegurl", "application/vnd.apple.mpegurl",
};

constexpr std::array kPlaylistSuffixes = {".pls", ".m3u", ".m3u8"};

// Types that say nothing of the content.
constexpr std::array kVagueTypes = {"", "text/plain", "application/octet-stream"};

template <std::size_t N> bool Contains(const std::array<const char*, N>& list, std::string_view s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

} // namespace

bool IsHttpUrl(std::string_view url) {
    const std::string l = AsciiLower(url.substr(0, 8));
    return l.starts_with("http://") || l.starts_with("https://");
}

bool PlaylistResolver::startsLikeAudio(std::string_view head) {
    const auto byte = [&](std::size_t i) {
        return i < head.size() ? static_cast<unsigned char>(head[i]) : 0u;
    };
    // The sync is eleven set bits: 0xFF, then the top three bits of the second byte. For 0xFF 0xFB
    // the version is 3 and the layer is 1, so it counts as audio. 0xFF 0xF1 matches as ADTS, whose
    // layer bits are 0.
    if (head.size() >= 2 && byte(0) == 0xFF && (byte(1) & 0xE0) == 0xE0) {
        const unsigned version = (byte(1) >> 3) & 3; // 1 is reserved
        const unsigned layer = (byte(1) >> 1) & 3;   // 0 is reserved, but for ADTS
        const bool adts = (byte(1) & 0xF6) == 0xF0;
        if (adts || (version != 1 && layer != 0))
            return true;
    }
    return head.starts_with("ID3") || head.starts_with("OggS") || head.starts_with("fLaC");
}

bool PlaylistResolver::isPlaylist(std::string_view contentType, std::string_view url,
                                  std::string_view bodyStart) {
    if (startsLikeAudio(bodyStart))
        return false;
    // Only the media type counts: "Audio/X-MpegURL; charset=utf-8" becomes "audio/x-mpegurl".
    const std::string type = AsciiLower(trim(contentType.substr(0, contentType.find(';'))));
    if (Contains(kPlaylistTypes, type))
        return true;
    // A specific type that is not a playlist type, such as audio/mpeg, decides before the suffix
    // is looked at.
    if (!Contains(kVagueTypes, type))
        return false;
    // The query and fragment are cut, so an address ending in ".m3u?id=7" still matches.
    std::string path = AsciiLower(url.substr(0, url.find_first_of("?#")));
    return std::any_of(kPlaylistSuffixes.begin(), kPlaylistSuffixes.end(),
                       [&](const char* suffix) { return path.ends_with(suffix); });
}

std::optional<std::string> PlaylistResolver::firstEntry(std::string_view body) {
    std::optional<std::string> pls1;
    std::optional<std::string> plsAny;
    std::optional<std::string> m3u;
    while (!body.empty()) {
        const std::size_t eol = body.find('\n');
        // Trimming also drops the \r that ends CRLF lines.
        const std::string_view line = trim(body.substr(0, eol));
        body = eol == std::string_view::npos ? std::string_view{} : body.substr(eol + 1);
        // Skips M3U comments and directives such as #EXTINF, and PLS section headers such as
        // [playlist].
        if (line.empty() || line.front() == '#' || line.front() == '[')
            continue;
        const std::size_t eq = line.find('=');
        // A line is a PLS entry when its key starts with "file" in any case. A line with '=' and
        // another key, such as an address with a query, falls through to the M3U branch.
        if (eq != std::string_view::npos && AsciiLower(line.substr(0, 4)) == "file") {
            const std::string_view value = trim(line.substr(eq + 1));
            if (!IsHttpUrl(value))
                continue;
            // Only the exact key file1, in any case, counts as the first entry; File10 does not.
            if (AsciiLower(trim(line.substr(0, eq))) == "file1" && !pls1)
                pls1 = std::string(value);
            if (!plsAny)
                plsAny = std::string(value);
        } else if (!m3u && IsHttpUrl(line)) {
            m3u = std::string(line);
        }
    }
    // PLS entries win over M3U lines wherever they stand in the body.
    if (pls1)
        return pls1;
    if (plsAny)
        return plsAny;
    return m3u;
}

} // namespace wavelux
