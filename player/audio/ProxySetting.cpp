/*
 * Splits the proxy option into login, password and address.
 */
#include "audio/ProxySetting.h"

namespace wavelux {

ProxySetting ProxySetting::parse(const std::optional<std::string>& text) {
    ProxySetting p;
    if (!text)
        return p;
    std::string_view rest = *text;
    // "u:p@ss@host:8080" gives login "u", password "p@ss" and address "host:8080". Without a colon
    // the password is empty rather than absent.
    const std::size_t at = rest.rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view credentials = rest.substr(0, at);
        const std::size_t colon = credentials.find(':');
        p.login = std::string(credentials.substr(0, colon));
        p.password = colon == std::string_view::npos ? std::string()
                                                     : std::string(credentials.substr(colon + 1));
        rest = rest.substr(at + 1);
    }
    // Credentials with no address still give Environment mode.
    p.mode = rest.empty() ? Mode::Environment : Mode::Explicit;
    p.address = std::string(rest);
    return p;
}

} // namespace wavelux
