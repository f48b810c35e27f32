// The signature trailer of a downloaded update: found or not, and verified
// under a fixed publisher key. Only a trailer made with that key verifies.
#include "SignatureTrailer.h"

#include <cstdlib>
#include <sodium.h>

using namespace wavelux;

namespace {

struct Keys {
    std::array<unsigned char, PublisherKeySize> publisher{};
    std::array<unsigned char, SecretKeySize> secret{};
    Keys() {
        if (sodium_init() < 0)
            std::abort();
        const std::array<unsigned char, crypto_sign_SEEDBYTES> seed{7};
        crypto_sign_seed_keypair(publisher.data(), secret.data(), seed.data());
    }
};

const Keys& FixedKeys() {
    static const Keys keys;
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Keys& keys = FixedKeys();
    const Bytes file(data, size);
    const bool trailer = HasSignatureTrailer(file);
    const bool verified = VerifySignedFile(file, keys.publisher);
    if (verified && !trailer)
        std::abort();
    // A key of another size never verifies.
    if (VerifySignedFile(file, Bytes(keys.publisher).first(PublisherKeySize - 1)))
        std::abort();
    // The input signed with the key verifies; with one byte of the image changed it does not.
    std::vector<unsigned char> signedFile(data, data + size);
    const std::vector<unsigned char> made = MakeSignatureTrailer(file, keys.secret);
    if (made.size() != SignatureTrailerSize)
        std::abort();
    signedFile.insert(signedFile.end(), made.begin(), made.end());
    if (!VerifySignedFile(signedFile, keys.publisher))
        std::abort();
    if (size > 0) {
        signedFile[size / 2] ^= 0x01;
        if (VerifySignedFile(signedFile, keys.publisher))
            std::abort();
    }
    return 0;
}
