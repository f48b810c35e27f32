// The signature trailer of a player build: made and checked with real keys.
#include "SignatureTrailer.h"

#include <QTest>
#include <sodium.h>
#include <vector>

using namespace wavelux;

namespace {

using ByteVector = std::vector<unsigned char>;

struct KeyPair {
    ByteVector publicKey = ByteVector(crypto_sign_PUBLICKEYBYTES);
    ByteVector secretKey = ByteVector(crypto_sign_SECRETKEYBYTES);
    KeyPair() { crypto_sign_keypair(publicKey.data(), secretKey.data()); }
};

ByteVector Image(std::size_t size) {
    ByteVector image(size);
    for (std::size_t i = 0; i < size; ++i)
        image[i] = static_cast<unsigned char>(i * 131 + 7);
    return image;
}

ByteVector Signed(const ByteVector& image, const KeyPair& keys) {
    ByteVector file = image;
    const ByteVector trailer = MakeSignatureTrailer(image, keys.secretKey);
    file.insert(file.end(), trailer.begin(), trailer.end());
    return file;
}

} // namespace

class TestSignatureTrailer : public QObject {
    Q_OBJECT

    KeyPair publisher;
    KeyPair stranger;

private slots:
    void initTestCase() { QVERIFY(sodium_init() >= 0); }

    void trailerLayout() {
        const ByteVector image = Image(1000);
        const ByteVector trailer = MakeSignatureTrailer(image, publisher.secretKey);
        QCOMPARE(trailer.size(), std::size_t(80));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(trailer.data()), 16),
                 QByteArray("WXSIGNED-ED25519"));
        QCOMPARE(crypto_sign_verify_detached(trailer.data() + 16, image.data(), image.size(),
                                             publisher.publicKey.data()),
                 0);
    }

    void verifies_data() {
        QTest::addColumn<int>("imageSize");
        QTest::addColumn<int>("flipAt"); // -1: no change; counted from the file's start
        QTest::addColumn<bool>("strangerKey");
        QTest::addColumn<bool>("valid");
        QTest::newRow("good") << 5000 << -1 << false << true;
        QTest::newRow("good, empty image") << 0 << -1 << false << true;
        QTest::newRow("first byte changed") << 5000 << 0 << false << false;
        QTest::newRow("last image byte changed") << 5000 << 4999 << false << false;
        QTest::newRow("marker byte changed") << 5000 << 5003 << false << false;
        QTest::newRow("signature byte changed") << 5000 << 5040 << false << false;
        QTest::newRow("wrong key") << 5000 << -1 << true << false;
    }
    void verifies() {
        QFETCH(int, imageSize);
        QFETCH(int, flipAt);
        QFETCH(bool, strangerKey);
        QFETCH(bool, valid);
        ByteVector file = Signed(Image(std::size_t(imageSize)), publisher);
        if (flipAt >= 0)
            file[std::size_t(flipAt)] ^= 0x01;
        QCOMPARE(VerifySignedFile(file, (strangerKey ? stranger : publisher).publicKey), valid);
    }

    void missingOrCutTrailer_data() {
        QTest::addColumn<int>("keep"); // bytes of the signed file kept
        QTest::newRow("no trailer") << 5000;
        QTest::newRow("trailer cut short") << 5079;
        QTest::newRow("only the marker") << 5016;
        QTest::newRow("shorter than a trailer") << 79;
        QTest::newRow("empty") << 0;
    }
    void missingOrCutTrailer() {
        QFETCH(int, keep);
        ByteVector file = Signed(Image(5000), publisher);
        file.resize(std::size_t(keep));
        QVERIFY(!VerifySignedFile(file, publisher.publicKey));
    }

    void appendedDataBreaksTheSignature() {
        ByteVector file = Signed(Image(5000), publisher);
        file.push_back(0);
        QVERIFY(!HasSignatureTrailer(file));
        QVERIFY(!VerifySignedFile(file, publisher.publicKey));
    }

    void keysOfTheWrongSize() {
        const ByteVector file = Signed(Image(100), publisher);
        ByteVector shortKey(publisher.publicKey.begin(), publisher.publicKey.end() - 1);
        QVERIFY(!VerifySignedFile(file, shortKey));
        QVERIFY(!VerifySignedFile(file, ByteVector()));
        QVERIFY(MakeSignatureTrailer(Image(10), publisher.publicKey).empty());
    }
};

QTEST_GUILESS_MAIN(TestSignatureTrailer)
#include "test_signature_trailer.moc"
