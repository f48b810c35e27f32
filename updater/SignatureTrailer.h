#pragma once

// The signature of a published player build: a trailer appended to the
// executable,
//
//   <image> <version tag> <tag length: 1 byte> <marker "WXSIGNED-ED25519-V2">
//   <64-byte Ed25519 signature>
//
// where the signature covers every byte before it: the image, the tag (the
// one the version host announces, e.g. "Wavelux_4.0.5"), its length and the
// marker. The tag is a version tag of 1 to 64 bytes. The image runs
// unchanged with the trailer behind it. Plain C++ on libsodium, so that the
// signing tool shares it. Any thread.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wavelux {

inline constexpr std::string_view SignatureMarker = "WXSIGNED-ED25519-V2";
inline constexpr std::size_t SignatureSize = 64;
inline constexpr std::size_t PublisherKeySize = 32;
inline constexpr std::size_t SecretKeySize = 64;
// Marker and signature: the part of the trailer whose size never changes.
inline constexpr std::size_t TrailerFixedSize = 1 + SignatureMarker.size() + SignatureSize;

using Bytes = std::span<const unsigned char>;

struct SignatureTrailer {
    std::size_t imageSize = 0;  // the image is the file's first imageSize bytes
    std::size_t signedSize = 0; // the signature covers the file's first signedSize bytes
    std::string versionTag;
    std::array<unsigned char, SignatureSize> signature{};
};

enum class TrailerError {
    None,
    TooShort,     // shorter than a trailer with a one-byte tag
    NoMarker,     // no marker in its place: not signed (or signed in another form)
    BadTagLength, // a tag length of 0, above 64, or longer than the file allows
    BadTag,       // the tag bytes are no version tag
};

struct TrailerParse {
    TrailerError error = TrailerError::None;
    SignatureTrailer trailer; // filled only when error is None
    explicit operator bool() const { return error == TrailerError::None; }
};

// Reads the trailer at the end of `file`; checks its form, not its signature.
// A pure function of the bytes.
TrailerParse ParseSignatureTrailer(Bytes file);

// Whether `file` ends in this trailer's marker at its place (any tag, any
// signature): a file that is signed already.
bool HasSignatureTrailer(Bytes file);

// The version tag of `file` when its trailer is well formed and its signature
// verifies under `publisherKey` (32 bytes); nothing otherwise.
std::optional<std::string> VerifiedVersionTag(Bytes file, Bytes publisherKey);

// The trailer that signs `image` as version `versionTag` with `secretKey`
// (64 bytes, libsodium's form); empty when the tag is no version tag, the key
// has another size or libsodium cannot start.
std::vector<unsigned char> MakeSignatureTrailer(Bytes image, std::string_view versionTag,
                                                Bytes secretKey);

} // namespace wavelux
