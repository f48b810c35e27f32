#pragma once

#include <QByteArrayView>
#include <QStringView>

namespace wavelux {

// True when `text` starts with "http://" or "https://" and a host; addresses
// taken from outside data are used only then. Any thread.
bool IsHttpAddress(QStringView text);
bool IsHttpAddress(QByteArrayView utf8);

} // namespace wavelux
