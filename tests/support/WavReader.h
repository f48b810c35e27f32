#pragma once

#include <QString>
#include <vector>

namespace wavelux::test {

// A 16-bit or float PCM WAV file read leniently: a data chunk whose size was
// never written (the writer was stopped) runs to the end of the file.
struct WavData {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved, -1..1

    bool ok() const { return rate > 0 && channels > 0; }
    double seconds() const { return ok() ? double(samples.size()) / channels / rate : 0; }
    // RMS level in dB of one channel between two times.
    double rmsDb(double from, double to, int channel = 0) const;
};

WavData ReadWav(const QString& path);

} // namespace wavelux::test
