#pragma once

#include <QByteArray>
#include <QString>

namespace wavelux {

// One user station as the file holds it; the list row wraps it.
struct MyChannelRecord {
    qint32 id = 0;  // line index in the user-station file
    QString name;   // the row's text
    QString img;    // logo file name in PathMyLogo; "def.jpg" is the shared default
    QByteArray url; // stream address, UTF-8

    bool operator==(const MyChannelRecord&) const = default;
};

// The split of one file line: name before the first "|", logo after the last
// "~", the address between (each rule takes the whole line when its mark is
// missing). Any thread.
MyChannelRecord SplitMyChannelLine(qint32 id, const QString& line);

// name + "|" + url + "~" + img.
QString MyChannelLine(const QString& name, const QByteArray& url, const QString& img);

} // namespace wavelux
