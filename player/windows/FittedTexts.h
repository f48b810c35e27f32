#pragma once

namespace wavelux {

// The controls whose texts, in some language, are wider than the box their
// look was measured for with the system's fonts, each fitted by FitText. Any
// code that changes one of their texts calls this afterwards, so no change of
// a text misses its fitting. Main thread only; windows not made yet are passed.
void FitChangedTexts();

} // namespace wavelux
