#pragma once

namespace wavelux {

class TConfig;

// The bulk operations of the settings store that read or set the windows'
// controls. Each runs as one guarded block: a failure stops it at the failing
// value and is passed to LogError. Main thread only.
void SaveSettings(TConfig& config);
void LoadSettings(TConfig& config);
void SaveMainState();
void LoadMainState();

} // namespace wavelux
