/*
 * Reads a RIFF/WAVE file into WavData by walking its chunks after the 12-byte header. A "fmt "
 * chunk fills in the format code, channel count, rate and bit depth. The first "data" chunk
 * decodes its samples and returns at once, so a "fmt " chunk must come before it. Only 32-bit
 * float (format 3) and 16-bit integer (format 1) samples are kept; other formats leave the samples
 * empty. Any failure returns a default WavData, whose ok() is false.
 */
#include "WavReader.h"

#include <QFile>
#include <cmath>
#include <cstring>

namespace wavelux::test {

namespace {

// memcpy reads the four bytes without an unaligned access; the value comes out in the host's byte
// order.
quint32 le32(const char* p) {
    quint32 v;
    std::memcpy(&v, p, 4);
    return v;
}
quint16 le16(const char* p) {
    quint16 v;
    std::memcpy(&v, p, 2);
    return v;
}

} // namespace

double WavData::rmsDb(double from, double to, int channel) const {
    double sum = 0;
    std::size_t n = 0;
    // Seconds become frame indices, with the start clamped at zero and the end clamped to the
    // frames the file holds. For example, at 44100 Hz, 0.5 to 1.0 s covers frames 22050 to 44100.
    const auto first = std::size_t(std::max(0.0, from) * rate);
    const auto last = std::min(samples.size() / channels, std::size_t(to * rate));
    for (std::size_t i = first; i < last; ++i, ++n)
        sum += double(samples[i * channels + channel]) * samples[i * channels + channel];
    // The 1e-20 keeps log10 finite on pure silence, giving -200 dB; an empty window also gives
    // -200.
    return n ? 10 * std::log10(sum / n + 1e-20) : -200;
}

WavData ReadWav(const QString& path) {
    WavData w;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return w;
    const QByteArray all = f.readAll();
    // The header is "RIFF", a four-byte size, then "WAVE", so at least 12 bytes are needed.
    if (all.size() < 12 || !all.startsWith("RIFF") || all.mid(8, 4) != "WAVE")
        return w;
    int pos = 12;
    int format = 0, bits = 0;
    // Each chunk starts with an 8-byte header: a four-character id, then a 32-bit body size.
    while (pos + 8 <= all.size()) {
        const QByteArray id = all.mid(pos, 4);
        quint32 size = le32(all.constData() + pos + 4);
        const char* body = all.constData() + pos + 8;
        if (id == "fmt ") {
            format = le16(body);
            w.channels = le16(body + 2);
            w.rate = int(le32(body + 4));
            bits = le16(body + 14);
        } else if (id == "data") {
            const qsizetype left = all.size() - pos - 8;
            // A size of zero, or one past the end of the file, means the writer never filled it
            // in, so the data runs to the end of the file.
            if (size == 0 || size > quint32(left))
                size = quint32(left);
            const int bytes = bits / 8;
            // Zero bytes per sample means no "fmt " chunk came first.
            if (bytes == 0 || w.channels == 0)
                return {};
            // A partial sample at the end is dropped.
            for (quint32 i = 0; i + bytes <= size; i += bytes) {
                if (format == 3 && bits == 32) {
                    float v;
                    std::memcpy(&v, body + i, 4);
                    w.samples.push_back(v);
                } else if (format == 1 && bits == 16) {
                    w.samples.push_back(qint16(le16(body + i)) / 32768.0f);
                }
            }
            return w;
        }
        // Chunk bodies are padded to an even length: a size of 5 moves pos on by 14.
        pos += 8 + int(size) + int(size & 1);
    }
    // The file ended without a data chunk.
    return {};
}

} // namespace wavelux::test
