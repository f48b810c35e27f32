#pragma once

#include <QByteArray>
#include <QString>

namespace wavelux {

// `text` as UTF-8, percent-encoded for a query value, with "+" for each blank.
QByteArray FormEncode(const QString& text);

// Facebook's share dialog on `facebookBase` for `page` with `title`: the
// keys src, u and t in this order. Empty when either address is missing.
QString FacebookShareAddress(const QString& facebookBase, const QString& page,
                             const QString& title);

} // namespace wavelux
