#pragma once

namespace wavelux {

// Collapses the main window to its title and player bars, and back to the
// height it had, with the panels that its favourites and search buttons call
// for. Main thread only.
void CompactModeOn();
void CompactModeOff();

} // namespace wavelux
