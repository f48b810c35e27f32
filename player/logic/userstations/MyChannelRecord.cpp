#include "logic/userstations/MyChannelRecord.h"

#include <QStringDecoder>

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
    // Every character of the address, a leading byte-order mark too, so the
    // line splits back into the same address.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return name + u'|' + QString(utf8(url)) + u'~' + img;
}

} // namespace wavelux
