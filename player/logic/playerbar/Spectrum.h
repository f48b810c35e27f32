#pragma once

#include "audio/AudioTypes.h"

#include <QImage>
#include <array>
#include <functional>

namespace wavelux {

inline constexpr int kSpectrumBarCount = 27;
// Bar heights in pixels; they persist between frames.
using SpectrumLevelArray = std::array<int, kSpectrumBarCount>;
using FftMagnitudes = std::array<float, kFft256Bins>;

// One frame of the bars from magnitudes 5 to 31: a bar jumps up to its new
// height (x 500, capped at 30 above 28) and otherwise falls by 3, never below
// 0. `stillPlaying` is asked once per bar; a bar asked after playback ended
// counts as silent.
void StepSpectrumLevels(SpectrumLevelArray& levels, const FftMagnitudes& magnitudes,
                        const std::function<bool()>& stillPlaying);

// Where bar `bar` of height `level` stands: 5 pixels wide with 1-pixel gaps,
// on y = 31 (below the picture's lowest rows).
QRect SpectrumBarRect(int bar, int level);
inline constexpr QRgb kSpectrumBarColour = 0xFFADADAD;

// Clears `picture` to transparent white and fills each bar.
void PaintSpectrum(QImage& picture, const SpectrumLevelArray& levels);

} // namespace wavelux
