// Peaking filters, the equaliser stage and the spectrum on known signals.
#include "audio/DspStage.h"
#include "audio/PeakingBiquad.h"
#include "audio/SpectrumAnalyser.h"

#include <QTest>
#include <cmath>
#include <numbers>
#include <vector>

using namespace wavelux;

namespace {

// Interleaved frames that carry the same sample on every channel.
std::vector<float> sine(double freq, double amplitude, int rate, std::size_t frames, int channels) {
    std::vector<float> s(frames * channels);
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * channels + c] =
                static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * freq * i / rate));
    return s;
}

// Starts at frame `from` and reads only channel `channel`, so the filter's settling transient at
// the start can be left out.
double rmsDb(const std::vector<float>& s, std::size_t from, int channels, int channel) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = from * channels + channel; i < s.size(); i += channels, ++n)
        sum += double(s[i]) * s[i];
    return 10 * std::log10(sum / n);
}

} // namespace

class TestAudioDsp : public QObject {
    Q_OBJECT
private slots:
    void biquadResponse_data();
    void biquadResponse();
    void qWhenNoBandwidth();
    void stageBoostsSineAtCentre_data();
    void stageBoostsSineAtCentre();
    void stageParameters();
    void fftOfSine_data();
    void fftOfSine();
    void spectrumMixesChannelsAndFollowsPosition();
};

// Each row gives a centre in Hz, a bandwidth in octaves and a gain in dB; the 16 kHz row lies
// close to the 22.05 kHz Nyquist frequency.
void TestAudioDsp::biquadResponse_data() {
    QTest::addColumn<double>("centre");
    QTest::addColumn<double>("octaves");
    QTest::addColumn<double>("gain");
    QTest::newRow("+15 dB at 1 kHz") << 1000.0 << 0.45 << 15.0;
    QTest::newRow("-15 dB at 80 Hz") << 80.0 << 0.45 << -15.0;
    QTest::newRow("+6 dB at 16 kHz") << 16000.0 << 0.45 << 6.0;
    QTest::newRow("+12 dB wide") << 500.0 << 2.0 << 12.0;
}

void TestAudioDsp::biquadResponse() {
    QFETCH(double, centre);
    QFETCH(double, octaves);
    QFETCH(double, gain);
    const double rate = 44100;
    // A bandwidth is given, so the Q argument is 0.
    const auto c = PeakingBiquad::design(rate, centre, octaves, 0, gain);
    QVERIFY(!c.bypass);
    QVERIFY(std::abs(PeakingBiquad::responseDb(c, rate, centre) - gain) < 0.05);
    // The RBJ bandwidth lies between the midpoint-gain (gain/2 dB) frequencies; near Nyquist the
    // bilinear warping bends it.
    const double edge = centre * std::pow(2.0, octaves / 2);
    // The half-gain check runs only below rate/8 (5512.5 Hz). The 1 kHz row checks about 1169 Hz
    // and the wide 500 Hz row checks 1000 Hz. The 16 kHz row is skipped because its edge would be
    // warped.
    if (edge < rate / 8)
        QVERIFY(std::abs(PeakingBiquad::responseDb(c, rate, edge) - gain / 2) < 0.6);
    // Far away from the band, nothing changes.
    const double far = centre > 2000 ? centre / 16 : centre * 16;
    QVERIFY(std::abs(PeakingBiquad::responseDb(c, rate, far)) < 0.5);
}

// With a bandwidth of 0 octaves, the Q argument sets the width: Q 10 is narrower than Q 0.5, so
// 200 Hz off the centre it boosts less.
void TestAudioDsp::qWhenNoBandwidth() {
    const auto narrow = PeakingBiquad::design(48000, 1000, 0, 10, 10);
    const auto wide = PeakingBiquad::design(48000, 1000, 0, 0.5, 10);
    QVERIFY(std::abs(PeakingBiquad::responseDb(narrow, 48000, 1000) - 10) < 0.05);
    QVERIFY(PeakingBiquad::responseDb(narrow, 48000, 1200) <
            PeakingBiquad::responseDb(wide, 48000, 1200));
    // 30 kHz lies above the 24 kHz Nyquist frequency, and a 0 dB gain changes nothing, so both
    // designs bypass.
    QVERIFY(PeakingBiquad::design(48000, 30000, 1, 0, 10).bypass); // above Nyquist
    QVERIFY(PeakingBiquad::design(48000, 1000, 1, 0, 0).bypass);
}

void TestAudioDsp::stageBoostsSineAtCentre_data() {
    QTest::addColumn<float>("gain");
    QTest::addColumn<int>("channelMask");
    QTest::newRow("+15 all") << 15.0f << kAllChannels;
    QTest::newRow("-15 all") << -15.0f << kAllChannels;
    // Mask 2 filters only the right channel, as the checks below expect: the left must stay
    // unchanged.
    QTest::newRow("+15 right only") << 15.0f << 2;
}

void TestAudioDsp::stageBoostsSineAtCentre() {
    QFETCH(float, gain);
    QFETCH(int, channelMask);
    const int rate = 44100;
    DspStage dsp;
    // Effect 7 must exist before setBand accepts its bands.
    dsp.addEffect(7, 0);
    // Ten bands like the player's; only the one at 1 kHz has gain.
    const float centres[10] = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    for (int i = 0; i < 10; ++i) {
        PeakEqParams p;
        p.band = i;
        p.bandwidth = 0.45f;
        p.centre = centres[i];
        p.gain = centres[i] == 1000 ? gain : 0;
        p.channel = channelMask;
        QVERIFY(dsp.setBand(7, p));
    }
    // One second of a 1 kHz tone at amplitude 0.1.
    auto s = sine(1000, 0.1, rate, rate, 2);
    const double before = rmsDb(s, rate / 2, 2, 0);
    // The tone goes through in blocks of 441 frames (10 ms, 882 floats), 100 blocks in all with no
    // partial block. Filter state must carry across blocks for the result to match a single pass.
    for (std::size_t i = 0; i < s.size(); i += 2 * 441) // in blocks, as buffers come
        dsp.process(s.data() + i, 441, 2, rate);
    // Only the second half is measured, after the filter has settled.
    const double left = rmsDb(s, rate / 2, 2, 0) - before;
    const double right = rmsDb(s, rate / 2, 2, 1) - before;
    QVERIFY2(std::abs(right - gain) < 0.3, qPrintable(QString::number(right)));
    QVERIFY(std::abs(left - (channelMask == kAllChannels ? gain : 0)) < 0.3);
}

// setBand fails for an unknown effect and for a gain above +15 dB. band() has no value for a band
// that was never set, and removeEffect fails a second time.
void TestAudioDsp::stageParameters() {
    DspStage dsp;
    PeakEqParams p;
    p.band = 3;
    p.gain = 15.5f;
    QVERIFY(!dsp.setBand(1, p)); // no such effect
    dsp.addEffect(1, 0);
    QVERIFY(!dsp.setBand(1, p)); // beyond +15 dB
    p.gain = -15;
    p.centre = 440;
    QVERIFY(dsp.setBand(1, p));
    const auto back = dsp.band(1, 3);
    QVERIFY(back);
    QCOMPARE(back->centre, 440.0f);
    QCOMPARE(back->gain, -15.0f);
    QVERIFY(!dsp.band(1, 4));
    QVERIFY(dsp.removeEffect(1));
    QVERIFY(!dsp.removeEffect(1));
    QVERIFY(!dsp.band(1, 3));
}

void TestAudioDsp::fftOfSine_data() {
    QTest::addColumn<double>("freq");
    QTest::addColumn<double>("amplitude");
    // 44100/256 Hz is one bin, about 172.3 Hz, so the first row is about 3445 Hz, in bin 20; the
    // last row lies halfway between bins 10 and 11.
    QTest::newRow("full scale, bin-centred") << 44100.0 / 256 * 20 << 1.0;
    QTest::newRow("half scale, bin-centred") << 44100.0 / 256 * 40 << 0.5;
    QTest::newRow("full scale, between bins") << 44100.0 / 256 * 10.5 << 1.0;
}

void TestAudioDsp::fftOfSine() {
    QFETCH(double, freq);
    QFETCH(double, amplitude);
    const auto s = sine(freq, amplitude, 44100, 256, 1);
    float bins[SpectrumAnalyser::kBins];
    SpectrumAnalyser::transform(s.data(), bins);
    const int peak = int(std::max_element(bins, bins + SpectrumAnalyser::kBins) - bins);
    // The peak bin must lie within half a bin of the tone's exact bin position.
    QVERIFY(std::abs(peak - freq * 256 / 44100) <= 0.5);
    // Hann scalloping loses at most 1.42 dB between bins.
    QVERIFY2(bins[peak] <= amplitude * 1.02 && bins[peak] >= amplitude * 0.84,
             qPrintable(QString::number(bins[peak])));
    // More than three bins away from the tone, leakage must stay under 1% of the amplitude.
    for (int k = 0; k < SpectrumAnalyser::kBins; ++k)
        if (std::abs(k - freq * 256 / 44100) > 3)
            QVERIFY(bins[k] < 0.01 * amplitude);
}

void TestAudioDsp::spectrumMixesChannelsAndFollowsPosition() {
    const int rate = 44100;
    SpectrumAnalyser a;
    float bins[SpectrumAnalyser::kBins];
    // -1 asks for the newest spectrum; before any push there is none, so the call returns false
    // and the bins are zero.
    QVERIFY(!a.magnitudes(bins, -1));
    QCOMPARE(bins[0], 0.0f);
    // Left and right in opposite phase: the mono mix is silent.
    auto s = sine(44100.0 / 256 * 20, 1.0, rate, 4410, 2);
    for (std::size_t i = 1; i < s.size(); i += 2)
        s[i] = -s[i];
    // The last argument is the end position in nanoseconds, and 4410 frames are 100 ms at 44100
    // Hz.
    a.push(s.data(), 4410, 2, rate, 100'000'000); // ends at 100 ms
    // Then 100 ms of a tone in both channels.
    const auto t = sine(44100.0 / 256 * 40, 1.0, rate, 4410, 2);
    a.push(t.data(), 4410, 2, rate, 200'000'000);
    QVERIFY(a.magnitudes(bins, -1)); // newest: the tone
    QVERIFY(bins[40] > 0.9f);
    // 90 ms falls inside the first push, whose channels cancel in the mono mix.
    QVERIFY(a.magnitudes(bins, 90'000'000)); // what plays at 90 ms: silence of the mix
    QVERIFY(*std::max_element(bins, bins + SpectrumAnalyser::kBins) < 0.01f);
}

QTEST_APPLESS_MAIN(TestAudioDsp)
#include "test_audio_dsp.moc"
