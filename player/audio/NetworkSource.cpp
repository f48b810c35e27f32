/*
 * Each stream is one libcurl transfer, driven on the object's own thread through a multi handle
 * that stop() can wake. The callbacks fill a Transfer: header lines per answer, and the first body
 * bytes held until the content can be judged. After that the body is buffered whole as a playlist,
 * or passed as audio through an IcyDemuxer to the events. A playlist's first entry is fetched by a
 * nested fetch. Failures found in callbacks outrank libcurl's code, and after a stop every result
 * is Ok and onEnd stays silent.
 */
#include "audio/NetworkSource.h"

#include "audio/CurlPtr.h"
#include "audio/HttpHeaders.h"
#include "audio/PlaylistResolver.h"
#include "audio/ProxySetting.h"

namespace wavelux {

namespace {

// A playlist body over 64 KiB makes consume return false. libcurl then ends with a write error,
// which fromCurl reports as FileOpen.
constexpr std::size_t kMaxPlaylistBytes = 64 * 1024;
// fetch passes depth + 1 < 2 as playlistAllowed. So a playlist may name one further playlist,
// whose entry must then be audio.
constexpr int kMaxPlaylistDepth = 2;

// Every code not listed here, such as a refused connection or a write aborted by a callback, is
// reported as FileOpen.
AudioError fromCurl(CURLcode code) {
    switch (code) {
    case CURLE_OK:
        return AudioError::Ok;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return AudioError::NoNet;
    case CURLE_COULDNT_RESOLVE_PROXY:
        return AudioError::Proxy;
    case CURLE_OPERATION_TIMEDOUT:
        return AudioError::Timeout;
    default:
        return AudioError::FileOpen;
    }
}

} // namespace

// State of one request, living on fetch's stack. The libcurl callbacks reach it through the
// HEADERDATA, WRITEDATA and XFERINFODATA pointers.
struct NetworkSource::Transfer {
    using Clock = std::chrono::steady_clock;

    NetworkSource* owner = nullptr;
    CURL* curl = nullptr;
    bool playlistAllowed = false;
    std::string headers; // of the latest response
    std::string head;    // first body bytes, held until the content is known
    bool started = false;
    bool playlist = false;
    std::string playlistBody;
    AudioError failure = AudioError::Ok;
    std::unique_ptr<IcyDemuxer> demuxer;
    std::uint64_t received = 0;
    // mark and markBytes together say when `received` last stood at markBytes. steady() measures
    // stalls from this point.
    Clock::time_point mark = Clock::now(); // when markBytes had come
    std::uint64_t markBytes = 0;

    // The address that answered, after redirects.
    std::string effectiveUrl() const {
        char* url = nullptr;
        curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &url);
        return url ? std::string(url) : std::string();
    }

    bool begin() {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // 407 is told apart so a refused proxy login reports Proxy rather than a generic HTTP
        // failure. The status is that of the last answer after redirects, and "ICY 200 OK" counts
        // as 200.
        if (status == 407) {
            failure = AudioError::Proxy;
            return false;
        }
        if (status < 200 || status > 299) {
            failure = AudioError::HttpStatus;
            return false;
        }
        StreamHeaders h;
        h.status = status;
        h.raw = headers;
        h.contentType = HeaderValue(headers, "content-type");
        playlist =
            playlistAllowed && PlaylistResolver::isPlaylist(h.contentType, effectiveUrl(), head);
        // The stall clock starts only once the answer is judged, so time spent connecting and
        // waiting for headers is not counted.
        restartStallClock();
        // A playlist gets no demuxer and no onHeaders, because only the entry it leads to is
        // reported.
        if (playlist)
            return true;
        h.metaInterval =
            static_cast<std::size_t>(HeaderNumber(HeaderValue(headers, "icy-metaint")));
        h.bitrateKbps = static_cast<int>(HeaderNumber(HeaderValue(headers, "icy-br")));
        demuxer = std::make_unique<IcyDemuxer>(
            h.metaInterval,
            [this](const std::uint8_t* d, std::size_t n) {
                // A refused write is noted here and seen by consume right after the feed. consume
                // then returns false, and onBody tells libcurl to abort.
                if (!owner->events_.onAudio(d, n))
                    failure = AudioError::Unknown;
            },
            owner->events_.onMeta);
        owner->events_.onHeaders(h);
        return true;
    }

    // Decides what the body is once its first bytes (or its end) are there.
    bool start() {
        started = true;
        if (!begin())
            return false;
        std::string first;
        // Swapping empties `head`, so the held bytes are consumed exactly once.
        first.swap(head);
        return consume(first.data(), first.size());
    }

    bool consume(const char* data, std::size_t n) {
        if (playlist) {
            if (playlistBody.size() + n > kMaxPlaylistBytes)
                return false;
            playlistBody.append(data, n);
            return true;
        }
        const Clock::time_point before = Clock::now();
        demuxer->feed(reinterpret_cast<const std::uint8_t*>(data), n);
        received += n;
        // A full buffer held the writer: that time is the listener's, not a stall.
        if (Clock::now() - before >= std::chrono::seconds(1))
            restartStallClock();
        // False makes onBody return 0, which libcurl treats as a write error and ends the
        // transfer.
        return failure == AudioError::Ok && !owner->stopping_;
    }

    void restartStallClock() {
        mark = Clock::now();
        markBytes = received;
    }

    // False once kStallLimit has passed since the latest kStallMinBytes bytes
    // were complete: a byte now and then must not keep a dead transfer alive.
    bool steady() {
        // Example: with markBytes 400 and received 1000, 600 new bytes are at least 512, so the
        // clock restarts. With only 300 new bytes, the result depends on 20 s not yet having
        // passed since mark.
        if (received - markBytes >= kStallMinBytes) {
            restartStallClock();
            return true;
        }
        return Clock::now() - mark < kStallLimit;
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        AddHeaderLine(t->headers, std::string_view(data, size * count));
        // Any count other than the one given would make libcurl fail the transfer.
        return size * count;
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const std::size_t n = size * count;
        if (t->owner->stopping_)
            return 0;
        if (t->started)
            return t->consume(data, n) ? n : 0;
        t->head.append(data, n);
        // The body is held until kSniffBytes have come, so a playlist can be recognised by its
        // first bytes. Shorter bodies are judged by fetch once the transfer ends.
        if (t->head.size() < PlaylistResolver::kSniffBytes)
            return n;
        return t->start() ? n : 0;
    }

    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* t = static_cast<Transfer*>(self);
        if (t->owner->stopping_)
            return 1;
        // A nonzero return aborts the transfer. Stall checks apply only to audio already started;
        // playlists and bodies still being sniffed are not checked.
        if (t->started && !t->playlist && !t->steady()) {
            t->failure = AudioError::Timeout;
            return 1;
        }
        return 0;
    }
};

NetworkSource::NetworkSource(std::string url, NetworkOptions options, Events events)
    : url_(std::move(url))
    , options_(std::move(options))
    , events_(std::move(events)) {}

NetworkSource::~NetworkSource() {
    stop();
}

void NetworkSource::start() {
    thread_ = std::thread([this] { run(); });
}

// stopping_ is set before the wake-up so the perform loop sees it on waking. The lock keeps multi_
// from being freed mid-call. Joining is skipped on the network thread itself, such as from onEnd,
// where joining would throw.
void NetworkSource::stop() {
    stopping_ = true;
    {
        std::lock_guard lock(multiMutex_);
        if (multi_)
            curl_multi_wakeup(multi_);
    }
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void NetworkSource::run() {
    AudioError result = AudioError::Unknown;
    try {
        // The first fetch may follow playlists only if the options allow it.
        result = fetch(url_, options_.followPlaylists, 0);
    } catch (...) {
        // Any exception, such as an allocation failure while buffering, ends the stream as Memory
        // instead of escaping the thread.
        result = AudioError::Memory;
    }
    if (!stopping_)
        events_.onEnd(result);
}

AudioError NetworkSource::fetch(const std::string& url, bool playlistAllowed, int depth) {
    if (!IsHttpUrl(url))
        return AudioError::NoNet;
    CurlPtr curl(curl_easy_init());
    if (!curl)
        return AudioError::Memory;
    Transfer t;
    t.owner = this;
    t.curl = curl.get();
    t.playlistAllowed = playlistAllowed;
    CURL* c = curl.get();
    // The request asks the server for ICY metadata. The alias makes libcurl accept a bare "ICY 200
    // OK" status line as HTTP 200.
    CurlSlistPtr request(curl_slist_append(nullptr, "Icy-MetaData: 1"));
    CurlSlistPtr aliases(curl_slist_append(nullptr, "ICY 200 OK"));
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // Limiting redirects to http and https as well keeps a redirect from leaving those schemes.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, request.get());
    curl_easy_setopt(c, CURLOPT_HTTP200ALIASES, aliases.get());
    curl_easy_setopt(c, CURLOPT_USERAGENT, options_.agent.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.timeoutMs));
    // Keeps libcurl from using signals, which a program with several threads cannot rely on.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    // Progress must be on for the xferinfo callback, which carries the stop and stall checks, to
    // be called.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);

    const ProxySetting proxy = ProxySetting::parse(options_.proxy);
    // Modes other than None and Explicit set no proxy, leaving libcurl's own default.
    if (proxy.mode == ProxySetting::Mode::None)
        curl_easy_setopt(c, CURLOPT_PROXY, ""); // overrides the environment
    else if (proxy.mode == ProxySetting::Mode::Explicit)
        curl_easy_setopt(c, CURLOPT_PROXY, proxy.address.c_str());
    // Credentials are set only when a proxy may be used. A missing password is sent as empty.
    if (proxy.mode != ProxySetting::Mode::None && proxy.login) {
        curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxy.login->c_str());
        curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxy.password.value_or("").c_str());
        // Basic at once: one request per try, no probing round trip.
        curl_easy_setopt(c, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
    }

    const CURLcode code = perform(c);
    if (stopping_)
        return AudioError::Ok;
    // A failure noted by a callback is the real cause. libcurl's code then only says the write was
    // aborted.
    if (t.failure != AudioError::Ok)
        return t.failure;
    // Not started means the body was shorter than kSniffBytes, or the transfer failed before that
    // many bytes came.
    if (!t.started) {
        if (code == CURLE_OK) {
            // A body shorter than the bytes the content is judged by, or none.
            if (!t.start())
                return t.failure;
        } else {
            long connectCode = 0;
            // The proxy's answer to CONNECT. 407 there means the proxy refused the login, even
            // though libcurl's code says otherwise.
            curl_easy_getinfo(c, CURLINFO_HTTP_CONNECTCODE, &connectCode);
            return connectCode == 407 ? AudioError::Proxy : fromCurl(code);
        }
    }
    if (t.playlist) {
        // A playlist cut short is not used, since its first entry might be incomplete.
        if (code != CURLE_OK)
            return fromCurl(code);
        const auto entry = PlaylistResolver::firstEntry(t.playlistBody);
        if (!entry)
            return AudioError::FileForm;
        // The finished handle is freed before the nested fetch, so only one connection is held at
        // a time.
        curl.reset();
        return fetch(*entry, depth + 1 < kMaxPlaylistDepth, depth + 1);
    }
    return fromCurl(code);
}

CURLcode NetworkSource::perform(CURL* curl) {
    // Its progress callback alone would see a stop only about once a second
    // while a server says nothing; a wake-up ends the wait at once.
    constexpr int kPollMs = 1000;
    CurlMultiPtr multi(curl_multi_init());
    // Any setup failure is reported as out of memory. fromCurl maps that to FileOpen.
    if (!multi || curl_multi_add_handle(multi.get(), curl) != CURLM_OK)
        return CURLE_OUT_OF_MEMORY;
    {
        std::lock_guard lock(multiMutex_);
        // multi_ is published under the lock so stop() can wake this exact handle.
        multi_ = multi.get();
    }
    // This value stands when the loop ends by a stop, and fetch then returns Ok anyway.
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    int running = 1;
    while (!stopping_) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            // Once nothing is running, the DONE message carries the transfer's own result code.
            while (const CURLMsg* message = curl_multi_info_read(multi.get(), &left))
                if (message->msg == CURLMSG_DONE)
                    result = message->data.result;
            break;
        }
        // Waits for socket activity, at most kPollMs, or until stop() calls curl_multi_wakeup.
        if (curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    {
        std::lock_guard lock(multiMutex_);
        // Cleared before the multi handle is freed at return, so stop() never wakes a freed
        // handle.
        multi_ = nullptr;
    }
    // Detaching lets the easy handle be cleaned up on its own by fetch's CurlPtr.
    curl_multi_remove_handle(multi.get(), curl);
    return result;
}

} // namespace wavelux
