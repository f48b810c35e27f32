/*
 * Downmixes pushed audio to mono into a ring under a mutex. On request it copies out a 256-sample
 * window ending at a chosen stream time and transforms it outside the lock. The FFT plan and the
 * Hann window are built once and shared by every thread. Each thread keeps its own aligned input
 * and output buffers.
 */
#include "audio/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>
#include <fftw3.h>
#include <memory>
#include <numbers>

namespace wavelux {

namespace {

// FFTW's planner is not thread-safe; one plan made once serves every thread
// through the new-array execute call, which is.
struct Fft {
    float* in;
    fftwf_complex* out;
    fftwf_plan plan;
    std::array<float, SpectrumAnalyser::kSize> window;

    Fft() {
        in = fftwf_alloc_real(SpectrumAnalyser::kSize);
        out = fftwf_alloc_complex(SpectrumAnalyser::kBins + 1);
        // These arrays serve the planning. Transforms later pass other arrays from the same
        // aligned allocator.
        plan = fftwf_plan_dft_r2c_1d(SpectrumAnalyser::kSize, in, out, FFTW_ESTIMATE);
        // A symmetric Hann window: 0 at both ends and close to 1 in the middle.
        for (int i = 0; i < SpectrumAnalyser::kSize; ++i)
            window[i] = static_cast<float>(
                0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (SpectrumAnalyser::kSize - 1)));
    }
};

const Fft& fft() {
    // A function-local static, so the plan is made only once, under the language's guarded
    // initialisation.
    static const Fft instance;
    return instance;
}

struct FftwFree {
    void operator()(void* p) const { fftwf_free(p); }
};

} // namespace

SpectrumAnalyser::SpectrumAnalyser()
    : ring_(kKeep, 0.0f) {
    // Builds the plan on the constructing thread, before any push or magnitudes call.
    fft();
}

SpectrumAnalyser::~SpectrumAnalyser() = default;

void SpectrumAnalyser::push(const float* interleaved, std::size_t frames, int channels, int rate,
                            std::int64_t endPts) {
    if (channels <= 0)
        return;
    std::lock_guard lock(mutex_);
    // The channels are averaged, so a full-scale sample in both channels stays at 1.
    const float scale = 1.0f / static_cast<float>(channels);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += interleaved[f * channels + c];
        ring_[written_ % kKeep] = sum * scale;
        ++written_;
    }
    endPts_ = endPts;
    rate_ = rate;
}

bool SpectrumAnalyser::magnitudes(float* out, std::int64_t atPts) const {
    std::array<float, kSize> window{};
    {
        std::lock_guard lock(mutex_);
        if (written_ == 0) {
            std::fill(out, out + kBins, 0.0f);
            return false;
        }
        std::size_t end = written_;
        if (atPts >= 0 && endPts_ >= 0 && rate_ > 0 && atPts < endPts_) {
            // Counts the frames between the wanted time and the newest sample: 100 ms before
            // endPts at 44100 Hz is 4410 back. The offset is used only if it and the window fit
            // within what is both kept and written.
            const auto back =
                static_cast<std::size_t>((endPts_ - atPts) * std::int64_t{rate_} / 1'000'000'000);
            if (back + kSize < std::min(written_, kKeep))
                end = written_ - back;
        }
        for (int i = 0; i < kSize; ++i) {
            // Window positions before the first sample map to written_, which the next line turns
            // into 0.
            const std::size_t n = end >= std::size_t(kSize - i) ? end - (kSize - i) : written_;
            window[i] = n < written_ ? ring_[n % kKeep] : 0.0f;
        }
    }
    // The lock is already released, so push is not held up by the FFT.
    transform(window.data(), out);
    return true;
}

void SpectrumAnalyser::transform(const float* samples, float* out) {
    const Fft& f = fft();
    // Kept for the thread: two aligned allocations a frame cost about as much
    // as the transform.
    thread_local const std::unique_ptr<float, FftwFree> in(fftwf_alloc_real(kSize));
    thread_local const std::unique_ptr<fftwf_complex, FftwFree> spectrum(
        fftwf_alloc_complex(kBins + 1));
    for (int i = 0; i < kSize; ++i)
        in.get()[i] = samples[i] * f.window[i];
    fftwf_execute_dft_r2c(f.plan, in.get(), spectrum.get());
    // A sine of amplitude 1 gives |X| = N/2 times the Hann window's mean (1/2).
    constexpr float scale = 4.0f / kSize;
    // Bin 128, the Nyquist bin, is left out, and values above 1 are clamped.
    for (int k = 0; k < kBins; ++k) {
        const float re = spectrum.get()[k][0];
        const float im = spectrum.get()[k][1];
        out[k] = std::min(1.0f, std::sqrt(re * re + im * im) * scale);
    }
}

} // namespace wavelux
