#pragma once

#include <QString>

namespace wavelux {

// Test automation, off unless the environment variable is "1": the window
// presses Update by itself once shown, closes its message boxes after a
// moment, and writes what it shows to standard output, one line each:
// "label1: <percentage text>" and "message: <message text>".
inline constexpr char UpdaterAutomationVariable[] = "WAVELUX_UPDATER_AUTOMATE";

bool UpdaterAutomated();
void AutomationTrace(const char* kind, const QString& text);

} // namespace wavelux
