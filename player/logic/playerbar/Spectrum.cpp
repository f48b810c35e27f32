/*
 * Advances and draws the spectrum bars. StepSpectrumLevels updates the persistent bar heights from
 * one frame of FFT magnitudes, and PaintSpectrum redraws the picture from those heights, placing
 * each bar with SpectrumBarRect.
 */
#include "logic/playerbar/Spectrum.h"

#include "logic/Rounding.h"

#include <QPainter>

namespace wavelux {

namespace {

constexpr int kFirstBin = 5;
constexpr double kScale = 500;
constexpr double kHighest = 28; // the picture's height less one
constexpr double kCapped = 30;
constexpr int kFall = 3;
constexpr int kBarPitch = 6;
constexpr int kBarWidth = 5;
constexpr int kBase = 31;
constexpr QRgb kClearColour = 0x00FFFFFF;

} // namespace

void StepSpectrumLevels(SpectrumLevelArray& levels, const FftMagnitudes& magnitudes,
                        const std::function<bool()>& stillPlaying) {
    for (int bar = 0; bar < kSpectrumBarCount; ++bar) {
        const float magnitude = stillPlaying() ? magnitudes[size_t(bar + kFirstBin)] : 0.0f;
        // Kept in floating point until it is known to lie in 0..30: a damaged
        // magnitude (NaN) then only lets the bar fall.
        double height = RoundHalfEven(double(magnitude) * kScale);
        // A magnitude of 0.058 gives 29 and is raised to 30, while 0.056 gives 28 and stays.
        if (height > kHighest)
            height = kCapped;
        int& level = levels[size_t(bar)];
        if (height >= level)
            level = int(height);
        else
            level -= kFall;
        if (level < 0)
            level = 0;
    }
}

QRect SpectrumBarRect(int bar, int level) {
    // The bar's bottom row is 30: bar 2 at level 10 is QRect(12, 21, 5, 10), covering rows 21 to
    // 30, and level 0 paints nothing.
    return QRect(kBarPitch * bar, kBase - level, kBarWidth, level);
}

void PaintSpectrum(QImage& picture, const SpectrumLevelArray& levels) {
    if (picture.isNull())
        return;
    picture.fill(QColor::fromRgba(kClearColour));
    QPainter painter(&picture);
    for (int bar = 0; bar < kSpectrumBarCount; ++bar) {
        painter.fillRect(SpectrumBarRect(bar, levels[size_t(bar)]),
                         QColor::fromRgba(kSpectrumBarColour));
    }
}

} // namespace wavelux
