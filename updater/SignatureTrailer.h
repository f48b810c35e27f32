#pragma once

// The signature of a published player build: a trailer appended to the
// executable,
//
//   <image bytes> <16-byte marker "WXSIGNED-ED25519"> <64-byte Ed25519 signature>
//
// where the signature covers the image bytes, everything before the trailer.
// Plain C++ on libsodium, so that the signing tool shares it. Any thread.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace wavelux {

inline constexpr std::string_view SignatureMarker = "WXSIGNED-ED25519";
inline constexpr std::size_t SignatureSize = 64;
inline constexpr std::size_t SignatureTrailerSize = SignatureMarker.size() + SignatureSize;
inline constexpr std::size_t PublisherKeySize = 32;
inline constexpr std::size_t SecretKeySize = 64;

using Bytes = std::span<const unsigned char>;

// Whether `file` ends in a trailer (marker in its place); says nothing of its validity.
bool HasSignatureTrailer(Bytes file);

// Whether `file` ends in a trailer whose signature over the bytes before it
// verifies under `publisherKey` (32 bytes). False for any other size of key.
bool VerifySignedFile(Bytes file, Bytes publisherKey);

// The trailer that signs `image` with `secretKey` (64 bytes, libsodium's form);
// empty when the key has another size or libsodium cannot start.
std::vector<unsigned char> MakeSignatureTrailer(Bytes image, Bytes secretKey);

} // namespace wavelux
