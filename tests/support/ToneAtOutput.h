#pragma once

// Whether an engine's current stream sounds a tone at its output: its
// spectrum (256 samples, bins of 172 Hz) holds `bin` above a tenth. Waits for
// it up to `ms`. For tests that link the audio library and Qt Test.
#include "audio/AudioLibrary.h"

#include <QTest>

namespace wavelux::test {

template <class Engine> bool WaitForToneAtOutput(Engine& engine, int bin, int ms) {
    float bins[kFft256Bins];
    return QTest::qWaitFor(
        [&] {
            return engine.Audio().ChannelGetData(engine.StreamHandle(), bins, kDataFft256) == 512 &&
                   bins[bin] > 0.1f;
        },
        ms);
}

} // namespace wavelux::test
