#include "audio/PcmConverter.h"

#include <array>
#include <gst/audio/audio.h>

namespace wavelux {

namespace {

constexpr int kMaxPositions = 64;

// GStreamer's description of `format`. Channels without positions take the
// layout GStreamer assumes for their count, where it has one.
GstAudioInfo InfoOf(const SoundFormat& format, GstAudioFormat samples) {
    std::uint64_t mask = format.channelMask;
    if (mask == 0 && format.channels > 2 && format.channels <= kMaxPositions)
        mask = gst_audio_channel_get_fallback_mask(format.channels);
    std::array<GstAudioChannelPosition, kMaxPositions> positions{};
    const bool positioned =
        mask != 0 && format.channels <= kMaxPositions &&
        gst_audio_channel_positions_from_mask(format.channels, mask, positions.data());
    GstAudioInfo info;
    // Without positions: mono or stereo by the count, else none.
    gst_audio_info_set_format(&info, samples, format.rate, format.channels,
                              positioned ? positions.data() : nullptr);
    return info;
}

// Where positions are missing GStreamer mixes nothing by itself: every input
// channel goes equally to every output channel.
void MixEvenly(GstStructure* config, int in, int out) {
    GValue matrix = G_VALUE_INIT;
    gst_value_array_init(&matrix, guint(out));
    for (int o = 0; o < out; ++o) {
        GValue row = G_VALUE_INIT;
        gst_value_array_init(&row, guint(in));
        for (int i = 0; i < in; ++i) {
            GValue gain = G_VALUE_INIT;
            g_value_init(&gain, G_TYPE_FLOAT);
            g_value_set_float(&gain, 1.0f / float(in));
            gst_value_array_append_and_take_value(&row, &gain);
        }
        gst_value_array_append_and_take_value(&matrix, &row);
    }
    gst_structure_take_value(config, GST_AUDIO_CONVERTER_OPT_MIX_MATRIX, &matrix);
}

} // namespace

void PcmConverter::ConverterFree::operator()(_GstAudioConverter* converter) const {
    gst_audio_converter_free(converter);
}

PcmConverter::PcmConverter(SoundFormat output)
    : output_{output.rate, output.channels, 0} {}

PcmConverter::~PcmConverter() = default;

void PcmConverter::convertFrom(const SoundFormat& input) {
    GstAudioInfo in = InfoOf(input, GST_AUDIO_FORMAT_F32LE);
    GstAudioInfo out = InfoOf(output_, GST_AUDIO_FORMAT_S16LE);
    // What GStreamer's own elements do by default: the resampler of
    // audioresample, the triangular dither of audioconvert.
    GstStructure* config =
        gst_structure_new("wavelux-recording", GST_AUDIO_CONVERTER_OPT_RESAMPLER_METHOD,
                          GST_TYPE_AUDIO_RESAMPLER_METHOD, GST_AUDIO_RESAMPLER_METHOD_KAISER,
                          GST_AUDIO_CONVERTER_OPT_DITHER_METHOD, GST_TYPE_AUDIO_DITHER_METHOD,
                          GST_AUDIO_DITHER_TPDF, nullptr);
    gst_audio_resampler_options_set_quality(GST_AUDIO_RESAMPLER_METHOD_KAISER,
                                            GST_AUDIO_RESAMPLER_QUALITY_DEFAULT, input.rate,
                                            output_.rate, config);
    if (input.channels != output_.channels &&
        (GST_AUDIO_INFO_IS_UNPOSITIONED(&in) || GST_AUDIO_INFO_IS_UNPOSITIONED(&out)))
        MixEvenly(config, input.channels, output_.channels);
    converter_.reset(gst_audio_converter_new(GST_AUDIO_CONVERTER_FLAG_NONE, &in, &out, config));
    input_ = input;
}

void PcmConverter::run(const float* interleaved, std::size_t frames,
                       std::vector<std::uint8_t>& out) {
    if (frames == 0)
        return;
    const gsize produced = gst_audio_converter_get_out_frames(converter_.get(), frames);
    const std::size_t at = out.size();
    out.resize(at + produced * std::size_t(output_.channels) * sizeof(std::int16_t));
    // The converter only reads its input (no IN_WRITABLE flag); a null input is silence.
    gpointer in[] = {const_cast<float*>(interleaved)};
    gpointer to[] = {out.data() + at};
    if (!gst_audio_converter_samples(converter_.get(), GST_AUDIO_CONVERTER_FLAG_NONE,
                                     interleaved ? in : nullptr, frames, to, produced))
        out.resize(at);
}

void PcmConverter::convert(const float* interleaved, std::size_t frames, const SoundFormat& input,
                           std::vector<std::uint8_t>& out) {
    if (input.channels <= 0 || input.rate <= 0)
        return;
    if (input != input_) {
        finish(out);
        convertFrom(input);
    }
    if (converter_)
        run(interleaved, frames, out);
}

void PcmConverter::finish(std::vector<std::uint8_t>& out) {
    if (!converter_)
        return;
    // Silence as long as the resampler's delay pushes out the frames it holds.
    run(nullptr, gst_audio_converter_get_max_latency(converter_.get()), out);
    converter_.reset();
    input_ = {};
}

} // namespace wavelux
