/*
 * Writes each reported failure as one debug line, "place : message", to the wavelux.errors logging
 * category.
 */
#include "logic/LogError.h"

#include <QLoggingCategory>

namespace wavelux {

Q_LOGGING_CATEGORY(lcErrors, "wavelux.errors", QtWarningMsg)

void LogError(const QString& place, const QString& message) {
    qCDebug(lcErrors).noquote() << place << ":" << message;
}

} // namespace wavelux
