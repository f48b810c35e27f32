#pragma once

#include <QString>

namespace wavelux {

// The search page `base` + `path` + "?" + `key` + "=" + `text` percent-encoded
// as UTF-8 (upper-case hex; "+" and "&" encoded too). Empty without a base.
QString SearchAddress(const QString& base, const char* path, const char* key, const QString& text);

} // namespace wavelux
