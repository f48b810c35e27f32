#include "SignatureTrailer.h"

#include <algorithm>
#include <sodium.h>

namespace wavelux {
namespace {

Bytes MarkerBytes() {
    return {reinterpret_cast<const unsigned char*>(SignatureMarker.data()), SignatureMarker.size()};
}

} // namespace

bool HasSignatureTrailer(Bytes file) {
    if (file.size() < SignatureTrailerSize)
        return false;
    const Bytes marker = file.subspan(file.size() - SignatureTrailerSize, SignatureMarker.size());
    return std::ranges::equal(marker, MarkerBytes());
}

bool VerifySignedFile(Bytes file, Bytes publisherKey) {
    if (publisherKey.size() != PublisherKeySize || !HasSignatureTrailer(file) || sodium_init() < 0)
        return false;
    const Bytes image = file.first(file.size() - SignatureTrailerSize);
    const Bytes signature = file.last(SignatureSize);
    return crypto_sign_verify_detached(signature.data(), image.data(), image.size(),
                                       publisherKey.data()) == 0;
}

std::vector<unsigned char> MakeSignatureTrailer(Bytes image, Bytes secretKey) {
    if (secretKey.size() != SecretKeySize || sodium_init() < 0)
        return {};
    std::vector<unsigned char> trailer(MarkerBytes().begin(), MarkerBytes().end());
    trailer.resize(SignatureTrailerSize);
    if (crypto_sign_detached(trailer.data() + SignatureMarker.size(), nullptr, image.data(),
                             image.size(), secretKey.data()) != 0)
        return {};
    return trailer;
}

} // namespace wavelux
