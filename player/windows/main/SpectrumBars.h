#pragma once

#include "logic/playerbar/Spectrum.h"
#include "windows/common/Backdrop.h"

#include <QImage>
#include <QWidget>

namespace wavelux {

// The 27 bars of the spectrum, drawn by hand over a copy of what lies beneath
// them, so that a frame repaints only the columns whose bar changed and none of
// the styled panels below. Main thread only.
class SpectrumBars : public QWidget {
public:
    explicit SpectrumBars(QWidget* parent);

    void SetLevels(const SpectrumLevelArray& levels);
    const SpectrumLevelArray& Levels() const { return levels_; }
    // The bars on transparent white, as the widget's own layer shows them.
    QImage Picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SpectrumLevelArray levels_{};
    // What the window shows beneath the bars.
    Backdrop* backdrop_;
};

} // namespace wavelux
