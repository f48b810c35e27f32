/*
 * Parses, verifies and builds the trailer laid out in the header. Parsing reads backward from the
 * end: the signature is the last 64 bytes, the marker sits before it, then the length byte, then
 * the tag. Verifying parses first and then checks the Ed25519 signature over every byte before the
 * signature with libsodium. Making builds the same layout, so image plus trailer parses back to
 * the same offsets.
 */
#include "SignatureTrailer.h"

#include "VersionTag.h"

#include <algorithm>
#include <sodium.h>

namespace wavelux {
namespace {

Bytes MarkerBytes() {
    return {reinterpret_cast<const unsigned char*>(SignatureMarker.data()), SignatureMarker.size()};
}

TrailerParse Failed(TrailerError error) {
    TrailerParse parse;
    parse.error = error;
    return parse;
}

} // namespace

TrailerParse ParseSignatureTrailer(Bytes file) {
    // The minimum is a one-byte tag plus the fixed part, which keeps markerAt at 2 or more so the
    // byte before the marker exists.
    if (file.size() < TrailerFixedSize + 1)
        return Failed(TrailerError::TooShort);
    const std::size_t signedSize = file.size() - SignatureSize;
    const std::size_t markerAt = signedSize - SignatureMarker.size();
    if (!std::ranges::equal(file.subspan(markerAt, SignatureMarker.size()), MarkerBytes()))
        return Failed(TrailerError::NoMarker);
    const std::size_t tagSize = file[markerAt - 1];
    // The last test keeps imageSize from wrapping. At the minimum size with a length byte of 1,
    // markerAt is 2 and imageSize is 0, so an empty image is accepted.
    if (tagSize == 0 || tagSize > MaxVersionTagSize || tagSize > markerAt - 1)
        return Failed(TrailerError::BadTagLength);
    const std::size_t imageSize = markerAt - 1 - tagSize;
    const Bytes tagBytes = file.subspan(imageSize, tagSize);
    const std::string tag(tagBytes.begin(), tagBytes.end());
    if (!IsVersionTag(tag))
        return Failed(TrailerError::BadTag);
    TrailerParse parse;
    parse.trailer.imageSize = imageSize;
    parse.trailer.signedSize = signedSize;
    parse.trailer.versionTag = tag;
    std::ranges::copy(file.subspan(signedSize), parse.trailer.signature.begin());
    return parse;
}

bool HasSignatureTrailer(Bytes file) {
    const TrailerError error = ParseSignatureTrailer(file).error;
    // Only TooShort and NoMarker count as unsigned. A marker with a bad tag length or bad tag
    // counts as signed, and then fails verification.
    return error != TrailerError::TooShort && error != TrailerError::NoMarker;
}

std::optional<std::string> VerifiedVersionTag(Bytes file, Bytes publisherKey) {
    // sodium_init returns 1 when libsodium is already started, which passes; only a negative value
    // stops here.
    if (publisherKey.size() != PublisherKeySize || sodium_init() < 0)
        return std::nullopt;
    const TrailerParse parse = ParseSignatureTrailer(file);
    if (!parse)
        return std::nullopt;
    const Bytes covered = file.first(parse.trailer.signedSize);
    if (crypto_sign_verify_detached(parse.trailer.signature.data(), covered.data(), covered.size(),
                                    publisherKey.data()) != 0)
        return std::nullopt;
    return parse.trailer.versionTag;
}

std::vector<unsigned char> MakeSignatureTrailer(Bytes image, std::string_view versionTag,
                                                Bytes secretKey) {
    if (!IsVersionTag(versionTag) || secretKey.size() != SecretKeySize || sodium_init() < 0)
        return {};
    std::vector<unsigned char> trailer(versionTag.begin(), versionTag.end());
    trailer.push_back(static_cast<unsigned char>(versionTag.size()));
    // Both calls build spans over the same constant, so the begin and end iterators belong to one
    // range.
    trailer.insert(trailer.end(), MarkerBytes().begin(), MarkerBytes().end());
    // Ed25519 signs one contiguous message: the image and the trailer so far.
    std::vector<unsigned char> covered(image.begin(), image.end());
    covered.insert(covered.end(), trailer.begin(), trailer.end());
    std::array<unsigned char, SignatureSize> signature{};
    if (crypto_sign_detached(signature.data(), nullptr, covered.data(), covered.size(),
                             secretKey.data()) != 0)
        return {};
    // The signature goes last, where ParseSignatureTrailer looks for it.
    trailer.insert(trailer.end(), signature.begin(), signature.end());
    return trailer;
}

} // namespace wavelux
