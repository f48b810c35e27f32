/*
 * Header text is held as one string of raw lines, each keeping the line end libcurl delivered. It
 * is searched line by line, and names are compared after lower-casing.
 */
#include "audio/HttpHeaders.h"

#include <algorithm>
#include <cctype>

namespace wavelux {

std::string AsciiLower(std::string_view s) {
    std::string out(s);
    // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

void AddHeaderLine(std::string& headers, std::string_view line) {
    // A header such as "ICY-MetaInt:" is no status line.
    if (line.starts_with("HTTP/") || line.starts_with("ICY "))
        headers.clear();
    else
        headers += line;
}

std::string HeaderValue(std::string_view headers, std::string_view name) {
    std::size_t start = 0;
    while (start < headers.size()) {
        std::size_t end = headers.find('\n', start);
        if (end == std::string_view::npos)
            end = headers.size();
        const std::string_view line = headers.substr(start, end - start);
        const std::size_t colon = line.find(':');
        // Only the line's name is lower-cased, so `name` must already be lower case:
        // "Content-Type" would match nothing. The first matching line wins.
        if (colon != std::string_view::npos && AsciiLower(line.substr(0, colon)) == name) {
            const std::string_view value = line.substr(colon + 1);
            // Trimming '\r' also drops the CRLF each line keeps, so "Icy-Br: 128\r\n" gives "128".
            const auto first = value.find_first_not_of(" \t\r");
            const auto last = value.find_last_not_of(" \t\r");
            return first == std::string_view::npos
                       ? std::string()
                       : std::string(value.substr(first, last - first + 1));
        }
        start = end + 1;
    }
    return {};
}

long HeaderNumber(std::string_view value) {
    long v = 0;
    for (char c : value) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        v = v * 10 + (c - '0');
        // Checking after every digit keeps v far from long's limit. "128kbps" gives 128, and
        // "100000001" gives 0.
        if (v > 100'000'000)
            return 0;
    }
    return v;
}

} // namespace wavelux
