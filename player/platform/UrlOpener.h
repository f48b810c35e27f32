#pragma once

#include "platform/ProcessWide.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace wavelux {

// Opens addresses in the user's browser and folders in the file manager.
// Only http and https addresses are opened; anything else (file:, javascript:,
// a program's scheme) from outside data is refused. Main thread.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // Whether `address` is an http or https address with a host.
    static bool IsWebAddress(const QUrl& address);

    // Both return whether the address was handed on.
    bool OpenWebAddress(const QString& address);
    bool OpenFolder(const QString& path);

protected:
    virtual bool Open(const QUrl& url) = 0;
};

class DesktopUrlOpener : public UrlOpener {
protected:
    bool Open(const QUrl& url) override;
};

// For tests: keeps what would have been opened.
class RecordingUrlOpener : public UrlOpener {
public:
    QList<QUrl> opened;

protected:
    bool Open(const QUrl& url) override {
        opened.append(url);
        return true;
    }
};

template <> UrlOpener& DefaultInstance<UrlOpener>();
inline UrlOpener& CurrentUrlOpener() {
    return Current<UrlOpener>();
}

} // namespace wavelux
