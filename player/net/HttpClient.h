#pragma once

#include "net/NetworkClient.h"

namespace wavelux {

// The real client on libcurl: one easy handle per call, http and https only
// (redirects included), at most five redirects followed, every bound of the
// request applied. Any thread.
class HttpClient final : public NetworkClient {
public:
    HttpClient();
    HttpResult Fetch(const HttpRequest& request, const Sink& sink) override;
};

} // namespace wavelux
