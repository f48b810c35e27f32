#pragma once

#include "audio/AudioTypes.h"
#include "audio/IcyDemuxer.h"

#include <atomic>
#include <chrono>
#include <curl/curl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace wavelux {

struct NetworkOptions {
    std::string agent;
    std::optional<std::string> proxy; // see ProxySetting
    bool followPlaylists = true;
    int timeoutMs = 5000;
};

struct StreamHeaders {
    long status = 0;
    std::string contentType;
    std::size_t metaInterval = 0;
    int bitrateKbps = 0; // icy-br, 0 unknown
    std::string raw;     // "Name: value" lines of the final response
};

// Downloads one stream on a thread of its own: one connection (after a playlist,
// one more to its entry), "Icy-MetaData: 1", the agent, the proxy, http and https
// only. What the body is (a playlist or audio) is judged by its first bytes, the
// answer's Content-Type and the address that answered. It goes through an IcyDemuxer; audio goes to
// `onAudio`, which may block (the block buffer). The callbacks run on the network thread.
class NetworkSource {
public:
    struct Events {
        std::function<void(const StreamHeaders&)> onHeaders;           // once, before any audio
        std::function<bool(const std::uint8_t*, std::size_t)> onAudio; // false: stop
        IcyDemuxer::MetaSink onMeta;
        std::function<void(AudioError)> onEnd; // Ok: the server ended the stream
    };

    NetworkSource(std::string url, NetworkOptions options, Events events);
    ~NetworkSource();
    NetworkSource(const NetworkSource&) = delete;
    NetworkSource& operator=(const NetworkSource&) = delete;

    void start();
    // Aborts the transfer at once, in whatever phase it is (connecting, waiting
    // for the answer, receiving), and joins; onAudio must not be blocked by then.
    void stop();

    // A running transfer that brings fewer than kStallMinBytes within
    // kStallLimit counts as dead (AudioError::Timeout).
    static constexpr std::chrono::seconds kStallLimit{20};
    static constexpr std::uint64_t kStallMinBytes = 512;

private:
    struct Transfer;
    void run();
    AudioError fetch(const std::string& url, bool playlistAllowed, int depth);
    // curl_easy_perform, but on a multi handle that stop() can wake.
    CURLcode perform(CURL* curl);

    std::string url_;
    NetworkOptions options_;
    Events events_;
    std::atomic<bool> stopping_{false};
    std::mutex multiMutex_;
    CURLM* multi_ = nullptr; // the transfer in progress, under multiMutex_
    std::thread thread_;
};

} // namespace wavelux
