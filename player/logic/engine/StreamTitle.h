#pragma once

#include <QString>
#include <optional>

namespace wavelux {

// The title in a stream's metadata text: what stands between "StreamTitle='"
// and the quote before the first ";" of the whole text. None when the text
// holds no "StreamTitle="; "Unknown" when the title is blank.
std::optional<QString> ExtractStreamTitle(const QString& metadata);

} // namespace wavelux
