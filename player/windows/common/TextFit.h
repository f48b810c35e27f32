#pragma once

class QWidget;

namespace wavelux {

// Fits a label's or push button's text into the control: where the text, in
// the font the style book gives the control, is wider than the room the
// control leaves it (after the look's border and padding and the button's
// icon), or taller once wrapped, the control takes the largest smaller pixel
// size at which it fits. The box was measured for a narrower font than the
// system's; the look's font comes back as soon as the text fits in it. A
// control with a style sheet of its own (other than the size set here) is
// left as it is: its sheet is never replaced. Call it after the control's
// text changes; the controls that need it are listed in FitChangedTexts.
// Main thread only.
void FitText(QWidget* control);

} // namespace wavelux
