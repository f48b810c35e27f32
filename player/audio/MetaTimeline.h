#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace wavelux {

// Follows metadata changes from the download to the DSP stage. A change is
// known by the audio byte offset that it precedes; a parser's output frames carry
// byte offsets and timestamps, so the change gets the timestamp of the frame that
// holds its first byte and is reached when a DSP buffer covers that timestamp.
// Where no parser reports (e.g. Ogg), the change is reached by the first DSP
// buffer after its byte has left the source.
// Called by the network thread (add) and the streaming threads (the rest).
// What waits is bounded (kMaxPending changes, kMaxPendingBytes of text): under
// a flood the oldest changes not yet reached are dropped, the newest stays.
class MetaTimeline {
public:
    static constexpr std::size_t kMaxPending = 256;
    static constexpr std::size_t kMaxPendingBytes = 1024 * 1024;

    struct Pending {
        std::size_t count = 0;
        std::size_t bytes = 0;
    };

    // `fromStart`: the stream's first metadata block, whose text is in effect
    // from the first audio byte on.
    void add(std::uint64_t offset, std::string text, bool fromStart = false);
    void bytesPushed(std::uint64_t endOffset);
    void parsedFrame(std::uint64_t offset, std::uint64_t size, std::int64_t pts);
    // Texts reached by a DSP buffer starting at `pts` (ns, -1 unknown) lasting `duration` ns.
    std::vector<std::string> reached(std::int64_t pts, std::int64_t duration);

    // The text in effect at the play position.
    std::optional<std::string> current() const;
    Pending pending() const;

private:
    struct Marker {
        std::uint64_t offset;
        std::string text;
        std::int64_t pts = -1;
    };

    mutable std::mutex mutex_;
    std::deque<Marker> pending_;
    std::size_t pendingBytes_ = 0;
    std::optional<std::string> current_;
    std::uint64_t pushedEnd_ = 0;
    bool parserSeen_ = false;
};

} // namespace wavelux
