/*
 * Joins a search page address from its parts, with the query text percent-encoded.
 */
#include "logic/links/SearchAddress.h"

#include <QUrl>

namespace wavelux {

QString SearchAddress(const QString& base, const char* path, const char* key, const QString& text) {
    // Without a base there is no page, so no partial address is built.
    if (base.isEmpty())
        return {};
    return base + QLatin1String(path) + QLatin1Char('?') + QLatin1String(key) + QLatin1Char('=') +
           QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace wavelux
