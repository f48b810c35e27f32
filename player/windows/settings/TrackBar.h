#pragma once

#include <QSlider>

namespace wavelux {

// A slider whose value is a real number, as the designed track bars are: the
// stored settings round or truncate it, so fractions must survive. Positions
// are steps of 1/Scale.
class TrackBar : public QSlider {
    Q_OBJECT
public:
    static constexpr int Scale = 10;

    TrackBar(Qt::Orientation orientation, double minimum, double maximum, QWidget* parent);

    double Value() const { return value() / double(Scale); }
    void SetValue(double value);

signals:
    void Changed(double value);
};

} // namespace wavelux
