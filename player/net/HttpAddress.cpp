#include "net/HttpAddress.h"

namespace wavelux {

bool IsHttpAddress(QStringView text) {
    for (QStringView scheme : {QStringView(u"http://"), QStringView(u"https://")}) {
        if (text.startsWith(scheme, Qt::CaseInsensitive)) {
            const QStringView rest = text.mid(scheme.size());
            return !rest.isEmpty() && rest.front() != u'/' && rest.front() != u'?' &&
                   rest.front() != u'#';
        }
    }
    return false;
}

} // namespace wavelux
