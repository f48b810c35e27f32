#include "logic/userstations/MyChannelRecord.h"

namespace wavelux {

MyChannelRecord SplitMyChannelLine(qint32 id, const QString& line) {
    const qsizetype bar = line.indexOf(u'|');
    const qsizetype tilde = line.lastIndexOf(u'~');
    QString url = bar < 0 ? line : line.mid(bar + 1);
    if (const qsizetype end = url.lastIndexOf(u'~'); end >= 0)
        url.truncate(end);
    return MyChannelRecord{
        id,
        bar < 0 ? line : line.left(bar),
        tilde < 0 ? line : line.mid(tilde + 1),
        url.toUtf8(),
    };
}

QString MyChannelLine(const QString& name, const QByteArray& url, const QString& img) {
    return name + u'|' + QString::fromUtf8(url) + u'~' + img;
}

} // namespace wavelux
