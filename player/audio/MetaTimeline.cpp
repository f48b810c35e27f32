#include "audio/MetaTimeline.h"

namespace wavelux {

void MetaTimeline::add(std::uint64_t offset, std::string text, bool fromStart) {
    std::lock_guard lock(mutex_);
    // The stream's first block names the audio sent before it too: it is in
    // effect from the start, and nothing is left to reach.
    if (fromStart && !current_ && pending_.empty()) {
        current_ = std::move(text);
        return;
    }
    pendingBytes_ += text.size();
    pending_.push_back({offset, std::move(text)});
    // A server may change its metadata with every block; those playback has
    // not reached yet give way, the newest stays.
    while (pending_.size() > 1 &&
           (pending_.size() > kMaxPending || pendingBytes_ > kMaxPendingBytes)) {
        pendingBytes_ -= pending_.front().text.size();
        pending_.pop_front();
    }
}

void MetaTimeline::bytesPushed(std::uint64_t endOffset) {
    std::lock_guard lock(mutex_);
    pushedEnd_ = endOffset;
}

void MetaTimeline::parsedFrame(std::uint64_t offset, std::uint64_t size, std::int64_t pts) {
    if (pts < 0)
        return;
    std::lock_guard lock(mutex_);
    parserSeen_ = true;
    for (Marker& m : pending_) {
        if (m.pts >= 0)
            continue;
        if (m.offset >= offset + size)
            break;
        m.pts = pts;
    }
}

std::vector<std::string> MetaTimeline::reached(std::int64_t pts, std::int64_t duration) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    const std::int64_t end = (pts >= 0 && duration > 0) ? pts + duration : pts;
    while (!pending_.empty()) {
        Marker& m = pending_.front();
        const bool byTime = m.pts >= 0 && (pts < 0 || m.pts < end);
        const bool byBytes = !parserSeen_ && m.offset < pushedEnd_;
        if (!byTime && !byBytes)
            break;
        texts.push_back(m.text);
        pendingBytes_ -= m.text.size();
        current_ = std::move(m.text);
        pending_.pop_front();
    }
    return texts;
}

std::optional<std::string> MetaTimeline::current() const {
    std::lock_guard lock(mutex_);
    return current_;
}

MetaTimeline::Pending MetaTimeline::pending() const {
    std::lock_guard lock(mutex_);
    return {pending_.size(), pendingBytes_};
}

} // namespace wavelux
