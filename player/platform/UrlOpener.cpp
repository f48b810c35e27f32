/*
 * Checks addresses and paths before passing them to Open, which by default hands them to
 * QDesktopServices.
 */
#include "platform/UrlOpener.h"

#include <QDesktopServices>

namespace wavelux {

template <> UrlOpener& DefaultInstance<UrlOpener>() {
    static DesktopUrlOpener opener;
    return opener;
}

bool UrlOpener::IsWebAddress(const QUrl& address) {
    const QString scheme = address.scheme();
    return address.isValid() && !address.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool UrlOpener::OpenWebAddress(const QString& address) {
    // StrictMode leaves a malformed address invalid rather than repairing it, so IsWebAddress
    // rejects it; surrounding whitespace is trimmed first.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    return IsWebAddress(url) && Open(url);
}

bool UrlOpener::OpenFolder(const QString& path) {
    return !path.isEmpty() && Open(QUrl::fromLocalFile(path));
}

bool DesktopUrlOpener::Open(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

} // namespace wavelux
