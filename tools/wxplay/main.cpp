// wxplay: a command-line driver of the audio layer. It opens an address the way
// the player does (up to 10 tries, buffering percentage, then play) and prints
// status codes, titles and spectrum rows.
//
//   wxplay URL [--seconds N] [--buffer MS] [--agent TEXT] [--proxy TEXT]
//              [--volume 0..1] [--eq CENTRE:GAIN]... [--record FILE.mp3] [--spectrum]

#include "audio/AudioLibrary.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace wavelux;

namespace {

// Every printed line goes through this lock, so lines from the stream callbacks and from the main
// loop do not mix mid-line, whichever thread calls.
std::mutex outputMutex;

void say(const std::string& line) {
    std::lock_guard lock(outputMutex);
    std::cout << line << std::endl;
}

// Draws bins 5 through 31 as 27 characters, each scaled to a level from 0 to 9 and clamped at both
// ends; a bin of 0.03 gives 0.03*500/30*9 = 4.5, cut to 4, the character '='.
std::string spectrumRow(const float* bins) {
    static const char* levels = " .:-=+*#%@";
    std::string row;
    for (int i = 0; i < 27; ++i) {
        const int h = std::min(9, static_cast<int>(bins[i + 5] * 500 / 30 * 9));
        row += levels[std::max(h, 0)];
    }
    return row;
}

// Defaults stand until an option overrides them; each --eq pair is (centre, gain), and its index
// in eq becomes the equaliser band number.
struct Options {
    std::string url;
    double seconds = 10;
    unsigned bufferMs = 5000;
    std::string agent = "zoraroruzirodeder";
    std::optional<std::string> proxy;
    float volume = 1.0f;
    std::vector<std::pair<float, float>> eq;
    std::string record;
    bool spectrum = false;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A flag given last gets an empty value; stod, stoul or stof then throws, which main
        // reports as a bad option value.
        const auto next = [&]() -> std::string {
            return i + 1 < argc ? argv[++i] : "";
        };
        if (a == "--seconds")
            o.seconds = std::stod(next());
        else if (a == "--buffer")
            o.bufferMs = static_cast<unsigned>(std::stoul(next()));
        else if (a == "--agent")
            o.agent = next();
        else if (a == "--proxy")
            o.proxy = next();
        else if (a == "--volume")
            o.volume = std::stof(next());
        else if (a == "--eq") {
            const std::string v = next();
            const auto colon = v.find(':');
            // A value without a colon is a usage error rather than a parse exception.
            if (colon == std::string::npos)
                return false;
            o.eq.emplace_back(std::stof(v.substr(0, colon)), std::stof(v.substr(colon + 1)));
        } else if (a == "--record")
            o.record = next();
        else if (a == "--spectrum")
            o.spectrum = true;
        else if (o.url.empty())
            o.url = a;
        else
            return false;
    }
    // Fails when no bare argument was given as the URL; a second bare argument has already failed
    // above.
    return !o.url.empty();
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    try {
        if (!parse(argc, argv, o)) {
            std::cerr << "usage: wxplay URL [--seconds N] [--buffer MS] [--agent TEXT] [--proxy "
                         "TEXT] [--volume V] [--eq CENTRE:GAIN]... [--record FILE.mp3] "
                         "[--spectrum]\n";
            return 2;
        }
    } catch (const std::exception&) {
        std::cerr << "wxplay: bad option value\n";
        return 2;
    }
    if (const std::string missing = AudioLibrary::CheckRuntime(); !missing.empty()) {
        std::cerr << missing << "\n";
        return 1;
    }
    AudioLibrary audio;
    if (!audio.Init(-1, 44100, 0)) {
        std::cerr << "Can't initialize device\n";
        return 1;
    }
    audio.SetConfig(AudioConfig::NetPlaylist, 1);
    audio.SetConfig(AudioConfig::NetBuffer, o.bufferMs);
    audio.SetAgent(o.agent);
    audio.SetProxy(o.proxy);

    AudioHandle stream = 0;
    // Each failed attempt prints status 1 with the library's error code; after ten failures the
    // program exits 1.
    for (int attempt = 0; attempt < 10 && !stream; ++attempt) {
        stream = audio.StreamCreateURL(
            o.url, 0, kStreamStatus | kStreamBlock | kStreamRestrate | kStreamAutofree,
            [](const void*, std::uint32_t length) {
                if (length == 0)
                    say("headers");
            });
        if (!stream)
            say("status 1 " + std::to_string(static_cast<int>(AudioLibrary::ErrorGetCode())));
    }
    if (!stream)
        return 1;
    const std::uint64_t length = audio.StreamGetFilePosition(stream, FilePosition::End);
    // A zero or unknown length skips the percentage loop; otherwise, for example, 2500 of 10000
    // buffered bytes prints status 2 25, repeated every 100 ms until 100 or more.
    while (length != 0 && length != kFilePositionFailed) {
        const std::uint64_t held = audio.StreamGetFilePosition(stream, FilePosition::Buffer);
        if (held == kFilePositionFailed)
            return 1;
        const std::uint64_t percent = held * 100 / length;
        say("status 2 " + std::to_string(percent));
        if (percent >= 100)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Prints the current meta tag, once before play and again each time the meta sync set below
    // fires.
    const auto title = [&] {
        if (const auto meta = audio.ChannelGetTags(stream, TagType::Meta))
            say("title " + *meta);
    };
    title();
    if (!o.record.empty())
        audio.EncodeStart(stream,
                          {"lame", "--tt", "wxplay", "--alt-preset", "standard", "-", o.record},
                          kEncodeAutofree);
    audio.ChannelSetSync(stream, SyncType::Meta, 0,
                         [&](AudioHandle, AudioHandle, std::uint32_t) { title(); });
    audio.ChannelSetAttribute(stream, ChannelAttribute::Volume, o.volume);
    // All bands go to one peak-eq effect; --eq 1000:6 --eq 4000:-3 sets band 0 at 1000 with gain 6
    // and band 1 at 4000 with gain -3, each with bandwidth 0.45.
    if (!o.eq.empty()) {
        const AudioHandle fx = audio.ChannelSetFX(stream, FxType::PeakEq, 0);
        for (std::size_t i = 0; i < o.eq.size(); ++i) {
            PeakEqParams p;
            p.band = static_cast<int>(i);
            p.bandwidth = 0.45f;
            p.centre = o.eq[i].first;
            p.gain = o.eq[i].second;
            audio.FXSetParameters(fx, p);
        }
    }
    audio.ChannelPlay(stream, false);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.seconds);
    // Runs for the requested seconds or until the channel stops, polling every 200 ms; the
    // spectrum is read only while the channel is playing.
    while (std::chrono::steady_clock::now() < end) {
        const ActiveState state = audio.ChannelIsActive(stream);
        if (state == ActiveState::Stopped) {
            say("ended");
            break;
        }
        if (o.spectrum && state == ActiveState::Playing) {
            float bins[kFft256Bins];
            if (audio.ChannelGetData(stream, bins, kDataFft256) > 0)
                say("spectrum |" + spectrumRow(bins) + "|");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // The encoder is stopped before the stream it reads from is freed.
    audio.EncodeStop(stream);
    audio.StreamFree(stream);
    return 0;
}
