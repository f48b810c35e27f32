// The signature trailer of a downloaded update: read, and verified under a
// fixed publisher key. Only a trailer made with that key verifies, and only
// for the tag it was made with.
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
    const TrailerParse parse = ParseSignatureTrailer(file);
    if (parse && (parse.trailer.imageSize > parse.trailer.signedSize ||
                  parse.trailer.signedSize + SignatureSize != size || !HasSignatureTrailer(file)))
        std::abort();
    const std::optional<std::string> verified = VerifiedVersionTag(file, keys.publisher);
    if (verified && (!parse || *verified != parse.trailer.versionTag))
        std::abort();
    // A key of another size never verifies.
    if (VerifiedVersionTag(file, Bytes(keys.publisher).first(PublisherKeySize - 1)))
        std::abort();
    // The input signed as a version verifies as that version; with one byte of
    // the image changed it does not.
    const std::string tag = "Wavelux_4.0.5";
    const std::vector<unsigned char> made = MakeSignatureTrailer(file, tag, keys.secret);
    if (made.size() != TrailerFixedSize + tag.size())
        std::abort();
    std::vector<unsigned char> signedFile(data, data + size);
    signedFile.insert(signedFile.end(), made.begin(), made.end());
    if (VerifiedVersionTag(signedFile, keys.publisher) != tag)
        std::abort();
    if (size > 0) {
        signedFile[size / 2] ^= 0x01;
        if (VerifiedVersionTag(signedFile, keys.publisher))
            std::abort();
    }
    return 0;
}
