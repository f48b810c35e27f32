/*
 * Builds share-dialog addresses with the page fully percent-encoded and the title form-encoded.
 */
#include "logic/links/ShareAddress.h"

#include <QUrl>

namespace wavelux {

QByteArray FormEncode(const QString& text) {
    // Blanks are left out of encoding and then become "+"; a literal "+" in the text is still
    // encoded as %2B.
    return QUrl::toPercentEncoding(text, QByteArray(" ")).replace(' ', '+');
}

QString FacebookShareAddress(const QString& facebookBase, const QString& page,
                             const QString& title) {
    if (facebookBase.isEmpty() || page.isEmpty())
        return {};
    // The page is encoded completely, so its own "?" and "&" cannot split the outer query.
    return facebookBase + QStringLiteral("/sharer/sharer.php?src=pluso&u=") +
           QString::fromLatin1(QUrl::toPercentEncoding(page)) + QStringLiteral("&t=") +
           QString::fromLatin1(FormEncode(title));
}

} // namespace wavelux
