#pragma once

namespace wavelux {

// Puts the interface texts on the context popups: one call per step of
// ApplyLanguage that concerns them (2 the favourite buttons, 14 the row
// popups, 17 the title popup). Popups not yet created are passed over.
void ApplyPopupTexts(int step);

} // namespace wavelux
