// The header lines of a stream's answer: the input cut into lines as libcurl
// hands them over, then the values the player reads.
#include "audio/HttpHeaders.h"

#include <cstdlib>

using namespace wavelux;

namespace {

void check(const std::string& headers, std::string_view name) {
    const std::string value = HeaderValue(headers, name);
    if (!value.empty() && (value.front() == ' ' || value.front() == '\t' || value.back() == '\r' ||
                           value.find('\n') != std::string::npos))
        std::abort();
    const long n = HeaderNumber(value);
    if (n < 0 || n > 100'000'000)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::string headers;
    while (!rest.empty()) {
        const std::size_t eol = rest.find('\n');
        const std::size_t n = eol == std::string_view::npos ? rest.size() : eol + 1;
        AddHeaderLine(headers, rest.substr(0, n));
        rest.remove_prefix(n);
    }
    for (std::string_view name : {"content-type", "icy-metaint", "icy-br", "icy-name", "location"})
        check(headers, name);
    return 0;
}
