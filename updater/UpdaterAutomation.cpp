/*
 * Reads the automation switch once per process and, only when it is on, writes each trace line to
 * standard output at once.
 */
#include "UpdaterAutomation.h"

#include <cstdio>

namespace wavelux {

bool UpdaterAutomated() {
    static const bool on = qEnvironmentVariable(UpdaterAutomationVariable) == QLatin1String("1");
    return on;
}

void AutomationTrace(const char* kind, const QString& text) {
    if (!UpdaterAutomated())
        return;
    std::printf("%s: %s\n", kind, text.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace wavelux
