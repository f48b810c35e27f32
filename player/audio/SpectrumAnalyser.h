#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace wavelux {

// Keeps the newest mono samples of a stream and turns 256 of them into 128
// linear magnitudes (Hann window, FFTW; a full-scale sine peaks near 1).
// push() runs on the streaming thread, magnitudes() on any thread.
class SpectrumAnalyser {
public:
    static constexpr int kSize = 256;
    static constexpr int kBins = kSize / 2;

    SpectrumAnalyser();
    ~SpectrumAnalyser();
    SpectrumAnalyser(const SpectrumAnalyser&) = delete;
    SpectrumAnalyser& operator=(const SpectrumAnalyser&) = delete;

    // Interleaved samples; `endPts` is the stream time (ns) just after the last frame, -1 unknown.
    void push(const float* interleaved, std::size_t frames, int channels, int rate,
              std::int64_t endPts);
    // The window ends at stream time `atPts` when it lies within what is kept, else at the newest
    // sample. False when nothing has been pushed yet (all magnitudes are then 0).
    bool magnitudes(float* out, std::int64_t atPts) const;

    // One FFT of exactly kSize samples (for tests).
    static void transform(const float* samples, float* out);

private:
    static constexpr std::size_t kKeep = 1 << 15; // about 0.7 s at 44.1 kHz

    mutable std::mutex mutex_;
    std::vector<float> ring_;
    std::size_t written_ = 0; // total samples pushed
    std::int64_t endPts_ = -1;
    int rate_ = 0;
};

} // namespace wavelux
