/*
 * Adds up the playing time of a file's MPEG Layer III frames. Mp3Seconds reads the whole file and
 * skips an ID3v2 tag with AfterId3v2. It then walks frame to frame with FrameAt, which decodes one
 * 4-byte header into frame length, samples per frame, sample rate and side-information size.
 */
#include "Mp3Frames.h"

#include <QFile>
#include <array>

namespace wavelux::test {

namespace {

// Layer III bit rates in kbit/s by index, for MPEG-1 and for MPEG-2 and 2.5.
constexpr std::array<int, 15> kMpeg1Kbps{0,   32,  40,  48,  56,  64,  80, 96,
                                         112, 128, 160, 192, 224, 256, 320};
constexpr std::array<int, 15> kMpeg2Kbps{0,  8,  16, 24,  32,  40,  48, 56,
                                         64, 80, 96, 112, 128, 144, 160};
// Sample rates by index for MPEG-1, 2 and 2.5.
constexpr std::array<int, 3> kMpeg1Rates{44100, 48000, 32000};
constexpr std::array<int, 3> kMpeg2Rates{22050, 24000, 16000};
constexpr std::array<int, 3> kMpeg25Rates{11025, 12000, 8000};

struct Frame {
    qsizetype bytes = 0;
    int samples = 0;
    int rate = 0;
    qsizetype sideInfo = 0; // bytes of side information after the header
};

// The frame whose header starts at `at`, or none (bytes 0).
Frame FrameAt(const QByteArray& data, qsizetype at) {
    if (at + 4 > data.size())
        return {};
    const auto byte = [&](qsizetype i) {
        return uchar(data[at + i]);
    };
    const int version = (byte(1) >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (byte(1) >> 1) & 3;   // 1: Layer III
    const int bitrate = byte(2) >> 4;
    const int rateIndex = (byte(2) >> 2) & 3;
    // Rejects anything but an 11-bit sync, as well as a reserved version, a layer other than III,
    // a free-format or bad bit-rate index, and the reserved rate index.
    if (byte(0) != 0xff || (byte(1) & 0xe0) != 0xe0 || version == 1 || layer != 1 || bitrate == 0 ||
        bitrate == 15 || rateIndex == 3)
        return {};
    const bool mpeg1 = version == 3;
    const bool mono = (byte(3) >> 6) == 3;
    Frame f;
    f.rate = mpeg1 ? kMpeg1Rates[rateIndex]
                   : (version == 2 ? kMpeg2Rates[rateIndex] : kMpeg25Rates[rateIndex]);
    const int kbps = mpeg1 ? kMpeg1Kbps[bitrate] : kMpeg2Kbps[bitrate];
    // Example: MPEG-1 at 128 kbit/s and 44100 Hz without padding gives 144000*128/44100 = 417
    // bytes by integer division; the padding bit adds one.
    f.bytes = (mpeg1 ? 144000 : 72000) * kbps / f.rate + ((byte(2) >> 1) & 1);
    f.samples = mpeg1 ? 1152 : 576;
    f.sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    return f;
}

qsizetype AfterId3v2(const QByteArray& data) {
    if (!data.startsWith("ID3") || data.size() < 10)
        return 0;
    const auto syncsafe = [&](int i) {
        return qsizetype(uchar(data[i]) & 0x7f);
    };
    // Four syncsafe bytes of 7 bits each: bytes 00 00 02 01 give 257, so the audio starts at
    // 10+257 = 267.
    const qsizetype size = syncsafe(6) << 21 | syncsafe(7) << 14 | syncsafe(8) << 7 | syncsafe(9);
    const bool footer = uchar(data[5]) & 0x10;
    return 10 + size + (footer ? 10 : 0);
}

} // namespace

double Mp3Seconds(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray data = file.readAll();
    double seconds = 0;
    bool first = true;
    for (qsizetype at = AfterId3v2(data);;) {
        const Frame f = FrameAt(data, at);
        // Stops at the first byte that starts no frame header, or at a frame cut off by the file's
        // end; the size check also keeps a zero step from looping.
        if (f.bytes < 4 || at + f.bytes > data.size())
            return seconds;
        const QByteArray tag = data.mid(at + 4 + f.sideInfo, 4);
        // Only the first frame is checked for the Xing or Info tag after its side information. At
        // 44100 Hz each counted MPEG-1 frame adds 1152/44100, about 0.026 s.
        if (!first || (tag != "Xing" && tag != "Info"))
            seconds += double(f.samples) / f.rate;
        first = false;
        at += f.bytes;
    }
}

} // namespace wavelux::test
