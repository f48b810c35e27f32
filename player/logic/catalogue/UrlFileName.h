#pragma once

#include <QString>

namespace wavelux {

// The cache file name of a logo address: the part behind its last "/" (the
// whole text without one). Only a plain file name counts: "", ".", "..", a
// name with "\" or a control character, or one longer than 255 bytes in UTF-8
// gives the empty text, which means no cached logo. Any thread.
QString UrlFileName(const QString& url);

} // namespace wavelux
