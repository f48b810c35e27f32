#include "net/HttpAddress.h"

#include <QLatin1StringView>

namespace wavelux {

namespace {

template <class View> bool HasHttpPrefix(View text) {
    for (QLatin1StringView scheme : {QLatin1StringView("http://"), QLatin1StringView("https://")}) {
        if (text.startsWith(scheme, Qt::CaseInsensitive)) {
            const View rest = text.mid(scheme.size());
            if (rest.isEmpty())
                return false;
            const QChar first(rest.front());
            return first != u'/' && first != u'?' && first != u'#';
        }
    }
    return false;
}

} // namespace

bool IsHttpAddress(QStringView text) {
    return HasHttpPrefix(text);
}

// The scheme and the host's first character are ASCII, so reading the bytes as
// Latin-1 decides the same as reading them as UTF-8.
bool IsHttpAddress(QByteArrayView utf8) {
    return HasHttpPrefix(QLatin1StringView(utf8));
}

} // namespace wavelux
