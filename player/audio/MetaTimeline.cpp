#include "audio/MetaTimeline.h"

namespace wavelux {

void MetaTimeline::add(std::uint64_t offset, std::string text) {
    std::lock_guard lock(mutex_);
    pending_.push_back({offset, std::move(text)});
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
        const Marker& m = pending_.front();
        const bool byTime = m.pts >= 0 && (pts < 0 || m.pts < end);
        const bool byBytes = !parserSeen_ && m.offset < pushedEnd_;
        if (!byTime && !byBytes)
            break;
        texts.push_back(m.text);
        current_ = m.text;
        pending_.pop_front();
    }
    return texts;
}

std::optional<std::string> MetaTimeline::current() const {
    std::lock_guard lock(mutex_);
    return current_;
}

} // namespace wavelux
