#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace wavelux {

// Every channel, effect, sync and encoder gets a 32-bit handle from one counter;
// handles are never reused and 0 means failure.
using AudioHandle = std::uint32_t;

// Codes that AudioLibrary::ErrorGetCode answers for the calling thread's last call.
enum class AudioError : int {
    Ok = 0,
    Memory = 1,
    FileOpen = 2, // connection refused, host not found, dropped before audio
    Driver = 3,   // output device could not start
    Handle = 5,   // 0, freed or unknown handle
    Format = 6,   // the first bytes did not decode
    Init = 8,     // Init not called or failed
    Already = 14, // Init called twice
    IllegalParam = 20,
    NotAvailable = 37,
    Timeout = 40,
    Ended = 45,      // the stream has ended
    FileForm = 41,   // unsupported content (playlist without a usable entry, text)
    NoNet = 32,      // network disabled or address not http/https
    Proxy = 48,      // proxy refused or wants other credentials
    HttpStatus = 49, // server answered outside 2xx
    Missing = 50,    // GStreamer too old or elements missing
    Unknown = -1,
};

// Integer options of SetConfig.
enum class AudioConfig {
    NetBuffer,   // ms of audio the block buffer of a new stream holds
    NetPlaylist, // 1: follow .pls/.m3u to their first http(s) entry
    NetPrebuf,  // accepted for compatibility; creation never waits for data beyond the first frames
    NetTimeout, // ms for connecting, and for the headers and first audio of a new stream
};

// Text options of SetConfigPtr. The text is copied; a null pointer means none.
enum class AudioConfigText {
    NetAgent, // user agent of every stream connection
    NetProxy, // "host:port", "login:password@host:port", "login:password@", "" = environment, null
              // = no proxy
};

// Flags of StreamCreateURL (combined with |).
inline constexpr std::uint32_t kStreamStatus = 0x800000;  // call the download callback
inline constexpr std::uint32_t kStreamBlock = 0x100000;   // bounded download buffer
inline constexpr std::uint32_t kStreamRestrate = 0x80000; // download at the playback rate
inline constexpr std::uint32_t kStreamAutofree = 0x40000; // free the stream when it stops or ends

enum class FilePosition {
    End,    // size of the download buffer in bytes
    Buffer, // audio bytes held in it
};
inline constexpr std::uint64_t kFilePositionFailed = ~std::uint64_t{0};

enum class ActiveState : std::uint32_t {
    Stopped = 0,
    Playing = 1,
    Stalled = 2,
    Paused = 3,
};

enum class ChannelAttribute {
    Volume, // 0..1
};

// Flag of ChannelGetData: 128 FFT magnitudes of the newest 256 samples.
inline constexpr std::uint32_t kDataFft256 = 0x80000000;
inline constexpr int kFft256Bins = 128;

enum class TagType {
    Meta, // the raw text of the ICY metadata block whose audio has reached the DSP stage
    Http, // the response headers, "Name: value" lines
};

enum class SyncType {
    Meta, // a new metadata block's audio reached the DSP stage
    End,  // the stream ended by itself: its sound is over, or it broke (before an autofree)
};

enum class FxType {
    PeakEq, // bands of peaking filters; each FXSetParameters adds or updates one band
};

// PeakEqParams::channel: -1 all channels, else a mask (bit n = channel n).
inline constexpr int kAllChannels = -1;

// One band of a peaking equaliser effect. Bandwidth (octaves) wins over Q when both are set.
struct PeakEqParams {
    std::int32_t band = 0;
    float bandwidth = 1.0f; // octaves
    float q = 0.0f;
    float centre = 1000.0f; // Hz
    float gain = 0.0f;      // dB, -15..+15
    std::int32_t channel = kAllChannels;
};

// Encoder flags.
inline constexpr std::uint32_t kEncodeAutofree =
    0x40000; // the encoder ends with its stream (always so here)

// Called once with the response headers (text, length 0) when they have arrived.
using DownloadCallback = std::function<void(const void* buffer, std::uint32_t length)>;
// Called for each sync event; `data` is 0 for metadata.
using SyncCallback = std::function<void(AudioHandle sync, AudioHandle channel, std::uint32_t data)>;
// Called once for an encoder, the first time its queue is full and sound is lost.
using EncodeDropCallback = std::function<void(AudioHandle encoder)>;

} // namespace wavelux
