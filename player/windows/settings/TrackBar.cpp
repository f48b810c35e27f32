/*
 * Wraps QSlider for real values. Positions are the value times Scale, rounded, and every change is
 * sent back divided by Scale: with Scale 10, SetValue(1.26) gives position 13 and Changed(1.3).
 */
#include "windows/settings/TrackBar.h"

#include <cmath>

namespace wavelux {

TrackBar::TrackBar(Qt::Orientation orientation, double minimum, double maximum, QWidget* parent)
    : QSlider(orientation, parent) {
    setRange(int(std::lround(minimum * Scale)), int(std::lround(maximum * Scale)));
    setSingleStep(Scale);
    setPageStep(Scale);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QSlider::valueChanged, this,
            [this](int position) { emit Changed(position / double(Scale)); });
}

void TrackBar::SetValue(double value) {
    setValue(int(std::lround(value * Scale)));
}

} // namespace wavelux
