#pragma once

namespace wavelux {

// Puts the texts of the current language on every window and list. With
// `reload` it also re-applies the hints, reloads the catalogue in that
// language and rebuilds the alarm-station chooser. Main thread only.
void ApplyLanguage(bool reload);

} // namespace wavelux
