#pragma once

class QWidget;

namespace wavelux {

// Fits a label's or push button's text into the control: where the text, in
// the font the style book gives the control, is wider than the room the
// control leaves it (after the look's border and padding and the button's
// icon), or taller once wrapped, the control takes the largest smaller pixel
// size at which it fits. The box was measured for a narrower font than the
// system's; the look's font comes back as soon as the text fits in it. Call
// it after the control's text changes. Main thread only.
void FitText(QWidget* control);

} // namespace wavelux
