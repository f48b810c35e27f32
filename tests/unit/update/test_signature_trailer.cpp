// The signature trailer of a player build: made and checked with real keys,
// and read by the pure parser from bytes made in the test.
#include "SignatureTrailer.h"
#include "VersionTag.h"

#include <QTest>
#include <sodium.h>
#include <vector>

using namespace wavelux;

namespace {

using ByteVector = std::vector<unsigned char>;

// The tag is 13 bytes long, which gives the offsets below for a 5000-byte image.
constexpr std::string_view Tag = "Wavelux_4.0.5";
// Image 5000 bytes: tag at 5000..5012, its length at 5013, marker at
// 5014..5032, signature at 5033..5096.
constexpr int TagAt = 5000;
// 5000 + 13 tag bytes.
constexpr int LengthAt = 5013;
// The length byte is a single byte. The 19-byte marker ("WXSIGNED-ED25519-V2") then runs from 5014
// to 5032.
constexpr int MarkerAt = 5014;
// 5014 + 19. The 64-byte signature runs to the end of a 5097-byte file.
constexpr int SignatureAt = 5033;

// Each instance makes a fresh Ed25519 key pair through libsodium.
struct KeyPair {
    ByteVector publicKey = ByteVector(crypto_sign_PUBLICKEYBYTES);
    ByteVector secretKey = ByteVector(crypto_sign_SECRETKEYBYTES);
    KeyPair() { crypto_sign_keypair(publicKey.data(), secretKey.data()); }
};

// Gives non-constant, repeatable content: byte i is (i * 131 + 7) mod 256, so the first bytes are
// 7, 138 and 13.
ByteVector Image(std::size_t size) {
    ByteVector image(size);
    for (std::size_t i = 0; i < size; ++i)
        image[i] = static_cast<unsigned char>(i * 131 + 7);
    return image;
}

// Appends the trailer from MakeSignatureTrailer to a copy of the image, giving the signed file
// that the verifier reads.
ByteVector Signed(const ByteVector& image, const KeyPair& keys, std::string_view tag = Tag) {
    ByteVector file = image;
    const ByteVector trailer = MakeSignatureTrailer(image, tag, keys.secretKey);
    file.insert(file.end(), trailer.begin(), trailer.end());
    return file;
}

// A trailer of the right form around `tag` with a zero signature.
ByteVector Formed(std::string_view image, std::string_view tag, int lengthByte) {
    // Lays out the image, the tag, the length byte, the marker and SignatureSize zero bytes. The
    // layout is enough for ParseSignatureTrailer, but the signature would never verify.
    ByteVector file(image.begin(), image.end());
    file.insert(file.end(), tag.begin(), tag.end());
    // The length byte is written as given, so parserForms can write lengths that disagree with the
    // tag.
    file.push_back(static_cast<unsigned char>(lengthByte));
    file.insert(file.end(), SignatureMarker.begin(), SignatureMarker.end());
    file.resize(file.size() + SignatureSize, 0);
    return file;
}

} // namespace

class TestSignatureTrailer : public QObject {
    Q_OBJECT

    KeyPair publisher;
    // A second key pair, whose public key must not verify the publisher's signature.
    KeyPair stranger;

private slots:
    // libsodium must be initialised before the tests make their signing and verifying calls.
    void initTestCase() { QVERIFY(sodium_init() >= 0); }

    void trailerLayout() {
        const ByteVector image = Image(1000);
        const ByteVector trailer = MakeSignatureTrailer(image, Tag, publisher.secretKey);
        // 13 tag bytes + 1 length byte + 19 marker bytes + 64 signature bytes = 97.
        QCOMPARE(trailer.size(), Tag.size() + 1 + 19 + 64);
        const QByteArray text(reinterpret_cast<const char*>(trailer.data()), 13 + 1 + 19);
        // \x0d is the length byte, 13, which is the tag's size.
        QCOMPARE(text, QByteArray("Wavelux_4.0.5\x0dWXSIGNED-ED25519-V2"));
        // The signature covers the image and the trailer up to the signature.
        ByteVector covered = image;
        // The signed range is the image plus the first 33 trailer bytes, that is, everything
        // except the signature.
        covered.insert(covered.end(), trailer.begin(), trailer.end() - 64);
        QCOMPARE(crypto_sign_verify_detached(trailer.data() + trailer.size() - 64, covered.data(),
                                             covered.size(), publisher.publicKey.data()),
                 0);
        const ByteVector file = Signed(image, publisher);
        const TrailerParse parse = ParseSignatureTrailer(file);
        QVERIFY(parse);
        QCOMPARE(parse.trailer.imageSize, std::size_t(1000));
        // signedSize counts the image and the trailer up to the signature: 1000 + 33 = 1033, which
        // is the file size minus 64.
        QCOMPARE(parse.trailer.signedSize, file.size() - 64);
        QCOMPARE(parse.trailer.versionTag, std::string(Tag));
    }

    void verifies_data() {
        QTest::addColumn<int>("imageSize");
        QTest::addColumn<int>("flipAt"); // -1: no change; counted from the file's start
        QTest::addColumn<bool>("strangerKey");
        QTest::addColumn<bool>("valid");
        QTest::newRow("good") << 5000 << -1 << false << true;
        // An empty image still signs and verifies, with only the trailer covered.
        QTest::newRow("good, empty image") << 0 << -1 << false << true;
        QTest::newRow("first byte changed") << 5000 << 0 << false << false;
        QTest::newRow("last image byte changed") << 5000 << TagAt - 1 << false << false;
        // Flipping the lowest bit of the tag's last character turns "5" (0x35) into "4" (0x34), so
        // the tag names another version.
        QTest::newRow("tag names another version") << 5000 << LengthAt - 1 << false << false;
        // The length byte goes from 13 to 12, which would make the tag start one byte later.
        QTest::newRow("tag length changed") << 5000 << LengthAt << false << false;
        QTest::newRow("marker byte changed") << 5000 << MarkerAt + 3 << false << false;
        QTest::newRow("signature byte changed") << 5000 << SignatureAt + 7 << false << false;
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
        // VerifiedVersionTag returns the tag only when the signature checks under the given public
        // key.
        const auto tag = VerifiedVersionTag(file, (strangerKey ? stranger : publisher).publicKey);
        QCOMPARE(tag.has_value(), valid);
        if (valid)
            QCOMPARE(*tag, std::string(Tag));
    }

    void missingOrCutTrailer_data() {
        QTest::addColumn<int>("keep"); // bytes of the signed file kept
        // Keeping TagAt bytes leaves the bare image. SignatureAt + 63 drops only the last
        // signature byte, and SignatureAt ends at the marker.
        QTest::newRow("no trailer") << TagAt;
        QTest::newRow("trailer cut short") << SignatureAt + 63;
        QTest::newRow("up to the marker") << SignatureAt;
        // 84 bytes leave no room for a tag byte in front of the 1 length byte, 19 marker bytes and
        // 64 signature bytes.
        QTest::newRow("shorter than a trailer") << 84;
        QTest::newRow("empty") << 0;
    }
    void missingOrCutTrailer() {
        QFETCH(int, keep);
        ByteVector file = Signed(Image(5000), publisher);
        file.resize(std::size_t(keep));
        QVERIFY(!VerifiedVersionTag(file, publisher.publicKey));
    }

    void appendedDataBreaksTheSignature() {
        ByteVector file = Signed(Image(5000), publisher);
        // A single byte after the signature moves the end of the file, so the trailer is no longer
        // found at the end and verification fails.
        file.push_back(0);
        QVERIFY(!HasSignatureTrailer(file));
        QVERIFY(!VerifiedVersionTag(file, publisher.publicKey));
    }

    void parserForms_data() {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<int>("lengthByte"); // -1: the tag's own length
        QTest::addColumn<int>("error");
        using E = TrailerError;
        // A lengthByte of -1 writes the tag's own size.
        QTest::newRow("well formed")
            << QByteArray("image") << QByteArray("Wavelux_4.0.5") << -1 << int(E::None);
        QTest::newRow("any case of the word")
            << QByteArray("x") << QByteArray("WAVELUX_10.2") << -1 << int(E::None);
        // The tag sits at the very start of the file, so the parse reports an image size of 0.
        QTest::newRow("no image") << QByteArray() << QByteArray("Wavelux_4.0") << -1
                                  << int(E::None);
        // A length of 0 is rejected. So is a length of 20, which exceeds the 13 bytes in front of
        // the length byte when there is no image.
        QTest::newRow("zero length")
            << QByteArray("image") << QByteArray("Wavelux_4.0.5") << 0 << int(E::BadTagLength);
        QTest::newRow("length past the start")
            << QByteArray() << QByteArray("Wavelux_4.0.5") << 20 << int(E::BadTagLength);
        // 100 image bytes leave room for 65, but 65 is above the limit of 64.
        QTest::newRow("length above 64")
            << QByteArray(100, 'i') << QByteArray("Wavelux_4.0.5") << 65 << int(E::BadTagLength);
        // The tag is the product word in any case, "_", then dot-separated digit groups. A single
        // number, an empty group, a letter, a ten-digit group or a line break makes it BadTag.
        QTest::newRow("tag of one number")
            << QByteArray("image") << QByteArray("Wavelux_4") << -1 << int(E::BadTag);
        QTest::newRow("letters in the version")
            << QByteArray("image") << QByteArray("Wavelux_4.0b") << -1 << int(E::BadTag);
        QTest::newRow("other product")
            << QByteArray("image") << QByteArray("Player_4.0.5") << -1 << int(E::BadTag);
        QTest::newRow("empty number")
            << QByteArray("image") << QByteArray("Wavelux_4..5") << -1 << int(E::BadTag);
        QTest::newRow("ten digits")
            << QByteArray("image") << QByteArray("Wavelux_4.1234567890") << -1 << int(E::BadTag);
        QTest::newRow("tag with a line end")
            << QByteArray("image") << QByteArray("Wavelux_4.0.5\n") << -1 << int(E::BadTag);
    }
    void parserForms() {
        QFETCH(QByteArray, image);
        QFETCH(QByteArray, tag);
        QFETCH(int, lengthByte);
        QFETCH(int, error);
        const ByteVector file = Formed(image.toStdString(), tag.toStdString(),
                                       lengthByte < 0 ? int(tag.size()) : lengthByte);
        const TrailerParse parse = ParseSignatureTrailer(file);
        QCOMPARE(int(parse.error), error);
        // The trailer fields are checked only when the parse succeeds.
        if (parse) {
            QCOMPARE(parse.trailer.imageSize, std::size_t(image.size()));
            QCOMPARE(parse.trailer.versionTag, tag.toStdString());
        }
    }

    void parserWithoutMarker_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("error");
        // Fewer than 85 bytes give TooShort, which is reported before any search for the marker.
        QTest::newRow("empty") << QByteArray() << int(TrailerError::TooShort);
        QTest::newRow("one byte short") << QByteArray(84, 'x') << int(TrailerError::TooShort);
        QTest::newRow("plain bytes") << QByteArray(5000, 'x') << int(TrailerError::NoMarker);
        // A marker without the "-V2" suffix counts as no marker at all.
        QTest::newRow("the older form")
            << QByteArray(5000, 'x') + "WXSIGNED-ED25519" + QByteArray(64, 's')
            << int(TrailerError::NoMarker);
    }
    void parserWithoutMarker() {
        QFETCH(QByteArray, file);
        QFETCH(int, error);
        const ByteVector bytes(file.begin(), file.end());
        QCOMPARE(int(ParseSignatureTrailer(bytes).error), error);
        // HasSignatureTrailer must agree with the parser on each of these files.
        QVERIFY(!HasSignatureTrailer(bytes));
    }

    void versionOrder_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        // The rows show how tags are ordered. Numbers compare by value and case is ignored.
        // Missing trailing numbers count as 0 and leading zeros do not matter. The result is -1, 0
        // or 1.
        QTest::newRow("same") << "Wavelux_4.0.4"
                              << "Wavelux_4.0.4" << 0;
        QTest::newRow("same, other case") << "WAVELUX_4.0.4"
                                          << "Wavelux_4.0.4" << 0;
        QTest::newRow("missing numbers are 0") << "Wavelux_4.0"
                                               << "Wavelux_4.0.0" << 0;
        QTest::newRow("leading zeros") << "Wavelux_4.00.4"
                                       << "Wavelux_4.0.4" << 0;
        QTest::newRow("older patch") << "Wavelux_4.0.3"
                                     << "Wavelux_4.0.4" << -1;
        QTest::newRow("newer patch") << "Wavelux_4.0.5"
                                     << "Wavelux_4.0.4" << 1;
        QTest::newRow("numbers, not text") << "Wavelux_4.0.10"
                                           << "Wavelux_4.0.9" << 1;
        QTest::newRow("a further number") << "Wavelux_4.0.4.1"
                                          << "Wavelux_4.0.4" << 1;
        QTest::newRow("major beats minor") << "Wavelux_3.99.99"
                                           << "Wavelux_4.0" << -1;
        // The largest nine-digit numbers still compare by value.
        QTest::newRow("largest numbers") << "Wavelux_999999999.0"
                                         << "Wavelux_999999998.9" << 1;
    }
    void versionOrder() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(CompareVersionTags(a.toStdString(), b.toStdString()), order);
        // Swapping the arguments must negate the result, so every row checks both directions.
        QCOMPARE(CompareVersionTags(b.toStdString(), a.toStdString()), -order);
    }

    void keysAndTagsOfTheWrongForm() {
        const ByteVector file = Signed(Image(100), publisher);
        // A public key one byte short, and an empty key, are both refused.
        ByteVector shortKey(publisher.publicKey.begin(), publisher.publicKey.end() - 1);
        QVERIFY(!VerifiedVersionTag(file, shortKey));
        QVERIFY(!VerifiedVersionTag(file, ByteVector()));
        // Signing with the 32-byte public key in place of the 64-byte secret key yields an empty
        // trailer.
        QVERIFY(MakeSignatureTrailer(Image(10), Tag, publisher.publicKey).empty());
        // A tag without the product prefix, and an empty tag, also yield no trailer.
        QVERIFY(MakeSignatureTrailer(Image(10), "4.0.5", publisher.secretKey).empty());
        QVERIFY(MakeSignatureTrailer(Image(10), "", publisher.secretKey).empty());
    }
};

QTEST_GUILESS_MAIN(TestSignatureTrailer)
#include "test_signature_trailer.moc"
