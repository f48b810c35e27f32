#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wavelux {

// The proxy option split into what libcurl takes separately, so that "@" and
// ":" inside the login or password survive. Credentials end at the last "@";
// the login ends at the first ":" of the credentials.
struct ProxySetting {
    enum class Mode {
        None,        // no proxy at all, whatever the environment says
        Environment, // the environment's proxy (http_proxy, https_proxy, no_proxy)
        Explicit,    // `address` ("host:port")
    };
    Mode mode = Mode::None;
    std::string address;
    std::optional<std::string> login;
    std::optional<std::string> password;

    // null: None; "": Environment; "login:password@": Environment with credentials.
    static ProxySetting parse(const std::optional<std::string>& text);
};

} // namespace wavelux
