#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace wavelux::test {

// Collects what reaches LogError while it lives (the "wavelux.errors"
// category must be on: "wavelux.errors.debug=true"). One at a time.
struct ErrorCapture {
    static inline QStringList messages;
    QtMessageHandler previous;

    ErrorCapture() {
        messages.clear();
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext& context, const QString& message) {
                if (QLatin1String(context.category) == QLatin1String("wavelux.errors"))
                    messages << message;
            });
    }
    ~ErrorCapture() { qInstallMessageHandler(previous); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    // Whether a failure was passed with the place text `place`.
    static bool Has(const QString& place) {
        return std::any_of(messages.begin(), messages.end(), [&](const QString& m) {
            return m.startsWith(place + QStringLiteral(" :"));
        });
    }
};

} // namespace wavelux::test
