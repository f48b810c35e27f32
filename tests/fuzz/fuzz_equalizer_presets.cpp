// An equaliser preset file: ten slider values or the message that says why not.
#include "logic/equalizer/EqualizerPresets.h"

#include <cstdlib>

using namespace wavelux;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const PresetValues preset = ParsePreset(bytes);
    if (preset.values.size() > size_t(EqualizerBandCount) ||
        preset.error.isEmpty() != (preset.values.size() == size_t(EqualizerBandCount)))
        std::abort();
    for (int value : preset.values)
        if (value < EqualizerSliderMinimum || value > EqualizerSliderMaximum)
            std::abort();
    return 0;
}
