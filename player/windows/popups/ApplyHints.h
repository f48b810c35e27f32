#pragma once

namespace wavelux {

// The looks and timing of the hints and the texts of the eighteen hinted
// buttons of the main window, in the current language. Run by the main
// window's set-up and after every change of language. Main thread only.
void ApplyHints();

} // namespace wavelux
