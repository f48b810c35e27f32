/*
 * Turns a logo address into its cache file name, or into empty text when the last part is not a
 * plain file name.
 */
#include "logic/catalogue/UrlFileName.h"

#include <algorithm>

namespace wavelux {

QString UrlFileName(const QString& url) {
    // With no slash, lastIndexOf gives -1 and mid(0) keeps the whole address; a trailing slash
    // leaves an empty name.
    const QString name = url.mid(url.lastIndexOf(u'/') + 1);
    const bool special = name.isEmpty() || name == u"." || name == u"..";
    const bool badChar = std::any_of(name.cbegin(), name.cend(), [](QChar c) {
        return c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f ||
               c.category() == QChar::Other_Control;
    });
    if (special || badChar || name.toUtf8().size() > 255)
        return {};
    return name;
}

} // namespace wavelux
