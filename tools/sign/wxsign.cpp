// wxsign keygen <public-key-file> <secret-key-file>
//     writes a new Ed25519 key pair: the public key as the base64 line that
//     [update] publisher_key takes, the secret key as base64 in a file only
//     its owner may read (neither file may exist yet).
// wxsign sign <secret-key-file> <version-tag> <executable>
//     appends the signature trailer that signs the executable as that version
//     (the tag the version host announces, e.g. Wavelux_4.0.5).
// wxsign verify <public-key-file> <executable>
//     exits 0 and prints the signed version tag when the executable's trailer
//     verifies under the key.
#include "SignatureTrailer.h"
#include "VersionTag.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <sodium.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using wavelux::Bytes;
using ByteVector = std::vector<unsigned char>;

int Fail(const std::string& what) {
    std::fprintf(stderr, "wxsign: %s\n", what.c_str());
    return 1;
}

std::string SystemError(const std::string& path) {
    return path + ": " + std::strerror(errno);
}

std::optional<ByteVector> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    ByteVector bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

std::string ToBase64(Bytes bytes) {
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// The base64 key on the first line of `path`, when it decodes to `size` bytes.
std::optional<ByteVector> ReadKeyFile(const std::string& path, std::size_t size) {
    const auto text = ReadFile(path);
    if (!text)
        return std::nullopt;
    ByteVector key(size);
    std::size_t decoded = 0;
    const char* end = nullptr;
    if (sodium_base642bin(key.data(), key.size(), reinterpret_cast<const char*>(text->data()),
                          text->size(), " \t\r\n", &decoded, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        decoded != size)
        return std::nullopt;
    return key;
}

// Creates `path` (it must not exist) with `mode` and writes `line` and a line end.
bool WriteNewFile(const std::string& path, const std::string& line, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    const std::string text = line + '\n';
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    return ::close(fd) == 0 && written;
}

int KeyGen(const std::string& publicPath, const std::string& secretPath) {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    const std::string secretText = ToBase64(secretKey);
    sodium_memzero(secretKey, sizeof secretKey);
    if (!WriteNewFile(secretPath, secretText, 0600))
        return Fail(SystemError(secretPath));
    if (!WriteNewFile(publicPath, ToBase64(publicKey), 0644))
        return Fail(SystemError(publicPath));
    std::printf("%s\n", ToBase64(publicKey).c_str());
    return 0;
}

int Sign(const std::string& secretPath, const std::string& versionTag,
         const std::string& executable) {
    if (!wavelux::IsVersionTag(versionTag))
        return Fail(versionTag + ": no version tag (Wavelux_<n>.<n>...)");
    auto secretKey = ReadKeyFile(secretPath, wavelux::SecretKeySize);
    if (!secretKey)
        return Fail(secretPath + ": no secret key");
    const auto image = ReadFile(executable);
    if (!image)
        return Fail(SystemError(executable));
    if (wavelux::HasSignatureTrailer(*image))
        return Fail(executable + ": already signed");
    const ByteVector trailer = wavelux::MakeSignatureTrailer(*image, versionTag, *secretKey);
    sodium_memzero(secretKey->data(), secretKey->size());
    if (trailer.empty())
        return Fail("signing failed");
    std::ofstream out(executable, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(trailer.data()), std::streamsize(trailer.size()));
    out.close();
    if (!out)
        return Fail(SystemError(executable));
    return 0;
}

int Verify(const std::string& publicPath, const std::string& executable) {
    const auto publicKey = ReadKeyFile(publicPath, wavelux::PublisherKeySize);
    if (!publicKey)
        return Fail(publicPath + ": no public key");
    const auto file = ReadFile(executable);
    if (!file)
        return Fail(SystemError(executable));
    const auto versionTag = wavelux::VerifiedVersionTag(*file, *publicKey);
    if (!versionTag)
        return Fail(executable + ": signature does not verify");
    std::printf("%s\n", versionTag->c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (sodium_init() < 0)
        return Fail("libsodium cannot start");
    const std::string command = argc > 1 ? argv[1] : "";
    if (argc == 4 && command == "keygen")
        return KeyGen(argv[2], argv[3]);
    if (argc == 5 && command == "sign")
        return Sign(argv[2], argv[3], argv[4]);
    if (argc == 4 && command == "verify")
        return Verify(argv[2], argv[3]);
    std::fprintf(stderr, "usage: wxsign keygen <public-key-file> <secret-key-file>\n"
                         "       wxsign sign <secret-key-file> <version-tag> <executable>\n"
                         "       wxsign verify <public-key-file> <executable>\n");
    return 2;
}
