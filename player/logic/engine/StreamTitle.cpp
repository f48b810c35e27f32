/*
 * Pulls the quoted title out of a stream's metadata text, counting positions from 1 so that 0
 * means not found.
 */
#include "logic/engine/StreamTitle.h"

namespace wavelux {

std::optional<QString> ExtractStreamTitle(const QString& metadata) {
    const qsizetype p = metadata.indexOf(QLatin1String("StreamTitle=")) + 1; // 1-based, 0: none
    if (metadata.isEmpty() || p == 0)
        return std::nullopt;
    const qsizetype q = metadata.indexOf(QLatin1Char(';')) + 1;
    // For "StreamTitle='Song';" p is 1 and q is 19, so count is 4 and mid(13, 4) gives "Song"; a
    // ";" before the title makes count negative, and the title becomes "Unknown".
    const qsizetype count = q - p - 14;
    QString title = count > 0 ? metadata.mid(p + 12, count) : QString();
    if (title.trimmed().isEmpty())
        return QStringLiteral("Unknown");
    return title;
}

} // namespace wavelux
