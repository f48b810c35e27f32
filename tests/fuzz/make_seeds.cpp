// Writes the fuzz targets' seeds, seeds/<target>/<name>, from the builders the
// unit tests use. Run it after changing a builder or a format:
//   build-fuzz/bin/fuzz/make_seeds tests/fuzz/seeds
#include "CatalogueFixtures.h"
#include "SignatureTrailer.h"
#include "logic/LineFile.h"
#include "logic/favorites/FavoriteKey.h"
#include "logic/userstations/MyChannelRecord.h"
#include "platform/RegistryText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <array>
#include <cstdio>
#include <sodium.h>

using namespace wavelux;

namespace {

QString g_out;

// Each seed goes to <folder>/<target>/<name>; mkpath also makes any missing parent folders, and
// Truncate replaces an older seed of the same name. A file that cannot be opened, or a write
// shorter than the bytes, ends the whole run with status 1.
void Write(const char* target, const char* name, const QByteArray& bytes) {
    const QString dir = g_out + u'/' + QLatin1String(target);
    QDir().mkpath(dir);
    QFile f(dir + u'/' + QLatin1String(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s/%s\n", target, name);
        std::exit(1);
    }
}

// An ICY body as the demuxer test builds it: audio in a counting pattern, then
// a length byte and the text padded to whole 16-byte blocks.
struct IcyBody {
    explicit IcyBody(std::size_t i)
        : interval(i) {}
    // framed writes only its low 16 bits, as two bytes.
    std::size_t interval;
    QByteArray bytes;
    // Count of audio bytes so far, carried across calls so the counting pattern continues: after
    // audioBytes(16), the next byte is 'q' ('a' + 16).
    std::size_t audio = 0;
    IcyBody& audioBytes(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i, ++audio)
            bytes += char('a' + audio % 26);
        return *this;
    }
    // Without blocks, the length rounds up to whole 16-byte blocks: a 33-byte text gives (33 + 15)
    // / 16 = 3, a length byte of 3 and 48 bytes of body padded with NULs. A smaller explicit count
    // truncates the text instead, through resize. char(n) keeps only 8 bits, so 255 blocks is the
    // most that fits.
    IcyBody& meta(const QByteArray& text, int blocks = -1) {
        const int n = blocks >= 0 ? blocks : int((text.size() + 15) / 16);
        bytes += char(n);
        QByteArray body = text;
        body.resize(qsizetype(n) * 16, '\0');
        bytes += body;
        return *this;
    }
    // The fuzz target's framing: interval (2 bytes, little-endian), read size - 1.
    QByteArray framed(unsigned char piece) const {
        QByteArray out;
        out += char(interval & 0xff);
        out += char(interval >> 8);
        out += char(piece);
        return out + bytes;
    }
};

void IcySeeds() {
    const char* t = "fuzz_icy_demuxer";
    IcyBody usual(16);
    // Audio runs equal the interval between metadata blocks; meta("") writes a zero length byte,
    // which is an empty metadata block, and the trailing 8 bytes are a run shorter than the
    // interval.
    usual.audioBytes(16)
        .meta("StreamTitle='A - B';StreamUrl='';")
        .audioBytes(16)
        .meta("")
        .audioBytes(8);
    Write(t, "usual", usual.framed(255));
    Write(t, "usual-bytewise", usual.framed(0));
    IcyBody repeat(8);
    repeat.audioBytes(8)
        .meta("StreamTitle='x';")
        .audioBytes(8)
        .meta("StreamTitle='x';")
        .audioBytes(8)
        .meta("StreamTitle='Rock'n'Roll';");
    Write(t, "repeat-and-apostrophes", repeat.framed(6));
    IcyBody cut(32);
    cut.audioBytes(32)
        .meta("StreamTitle='0123456789';", 1)
        .audioBytes(32)
        .meta("StreamTitle='\xcf\xf0\xe8';");
    Write(t, "cut-and-cp1251", cut.framed(10));
    IcyBody longest(4);
    // 255 blocks of 16 bytes (4080 bytes), the largest a length byte can give, followed by only 3
    // audio bytes, fewer than the interval of 4.
    longest.audioBytes(4).meta(QByteArray(255 * 16, 'z'), 255).audioBytes(3);
    Write(t, "longest-block", longest.framed(100));
    // Interval 0 is a stream without metadata in the target, so all 64 bytes count as audio.
    IcyBody plain(0);
    plain.audioBytes(64);
    Write(t, "no-interval", plain.framed(7));
}

// Each seed is the Content-Type line, the address line, then the body, the way fuzz_playlist
// splits its input at the first two newlines.
void PlaylistSeeds() {
    const char* t = "fuzz_playlist";
    Write(t, "pls",
          "audio/x-scpls\nhttp://host/listen.pls\n"
          "[playlist]\r\nNumberOfEntries=2\r\nFile1=http://a/1\r\nTitle1=x\r\n");
    Write(t, "pls-out-of-order",
          "audio/x-scpls; charset=utf-8\nhttp://h/x\n"
          "[playlist]\nFile2=http://a/2\nFile1=https://a/1\n");
    Write(t, "pls-not-http",
          "text/plain\nhttp://h/radio.pls?x=1\n[playlist]\nFile1=mms://a/1\nFile2=http://a/2\n");
    Write(t, "m3u",
          "audio/x-mpegurl\nhttp://h/a.m3u\n#EXTM3U\n#EXTINF:-1,Radio\nhttp://b/stream\nhttp://b/"
          "other\n");
    // The first line is empty, so this answer has no Content-Type.
    Write(t, "m3u-local-first", "\nhttp://h/a.m3u8#frag\n/home/x.mp3\nfile:///y\nHTTP://c/z\n");
    Write(t, "mp3-answer", "audio/mpeg\nhttp://h/radio.m3u\n\xff\xfb\x90\x64");
}

// Whole header blocks; the target cuts them into lines after each LF before adding them.
void HeaderSeeds() {
    const char* t = "fuzz_http_headers";
    Write(t, "icy",
          "ICY 200 OK\r\nicy-name: Radio\r\nicy-metaint: 8192\r\nicy-br: 128\r\n"
          "Content-Type: audio/mpeg\r\n\r\n");
    Write(t, "redirect",
          "HTTP/1.1 302 Found\r\nLocation: http://h/stream\r\nContent-Length: 0\r\n\r\n"
          "HTTP/1.1 200 OK\r\nContent-Type: audio/aacp; charset=x\r\nicy-metaint:16000\r\n\r\n");
    // A 100 Continue block comes before the real answer, a value is wrapped in tabs and spaces,
    // the metaint is above the 100,000,000 ceiling the target checks, and icy-br holds a list.
    Write(t, "continue",
          "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.0 200 OK\r\ncontent-type:\t audio/ogg \t\r\n"
          "ICY-MetaInt: 999999999999\r\nicy-br: 64, 64\r\n\r\n");
}

void CatalogueSeeds() {
    const char* t = "fuzz_catalogue_xml";
    Write(t, "generated-5", test::CatalogueXml(test::GeneratedCatalogue(5)));
    test::CatalogueFixture odd;
    odd.channels.append(test::StationFixture{.title = QStringLiteral("Радио & <x>")});
    test::StationFixture bad;
    bad.title = QStringLiteral("no country");
    bad.omit = {QStringLiteral("country")};
    bad.img = QStringLiteral("ftp://logo");
    odd.channels.append(bad);
    odd.countries.append({QStringLiteral("1"), QStringLiteral("Россия")});
    // The genre id keeps its surrounding spaces.
    odd.genres.append({QStringLiteral(" 2 "), QStringLiteral("Pop")});
    Write(t, "cyrillic-omitted", test::CatalogueXml(odd));
    // The same fixture, written in the windows-1251 encoding.
    Write(t, "windows-1251", test::CatalogueXml(odd, "windows-1251"));
}

QByteArray Lines(LineFileEncoding encoding, const QStringList& lines) {
    return EncodeLineFile(LineFile{encoding, lines});
}

void LineFileSeeds() {
    const QStringList keys = {EncodeFavoriteKey(QByteArray("http://stream.test/med0")),
                              QStringLiteral("not a key"),
                              EncodeFavoriteKey(QByteArray("http://s/1"))};
    Write("fuzz_favorites", "utf8", Lines(LineFileEncoding::Utf8, keys));
    Write("fuzz_favorites", "utf8-bom", Lines(LineFileEncoding::Utf8Bom, keys));
    Write("fuzz_favorites", "utf16le-bom", Lines(LineFileEncoding::Utf16LeBom, keys));
    // LF, CR and CR LF breaks in one file, plus an empty line.
    Write("fuzz_favorites", "mixed-breaks", "1073741928\n1073741940\r1073741940\r\n\r\n");
    // 0x98 has no character in Windows-1251; the other line is invalid UTF-8 after a mark.
    Write("fuzz_favorites", "cp1251-undefined-byte",
          "1073741928\r\n12\x98"
          "34\r\n5\r\n");
    Write("fuzz_favorites", "utf8-bom-bad-line",
          "\xEF\xBB\xBF"
          "1\r\n\xC3\x28\xF0\x90\x82\x80\r\n");

    const QStringList stations = {
        MyChannelLine(QStringLiteral("Моё радио"), "http://s.test/a", "def.jpg"),
        MyChannelLine(QStringLiteral("Two"), "https://s.test/b?x=1", "two.png"),
        QStringLiteral("no marks at all"), QStringLiteral("a|b|c~d~e")};
    Write("fuzz_user_stations", "utf8", Lines(LineFileEncoding::Utf8, stations));
    Write("fuzz_user_stations", "cp1251", Lines(LineFileEncoding::Windows1251, stations));
    Write("fuzz_user_stations", "utf16be-bom", Lines(LineFileEncoding::Utf16BeBom, stations));
}

void PresetSeeds() {
    const char* t = "fuzz_equalizer_presets";
    const QStringList ten = {"15", "12", "10", "15", "18", "20", "15", "14", "15", "0"};
    Write(t, "crlf", Lines(LineFileEncoding::Utf8, ten));
    Write(t, "utf16le", Lines(LineFileEncoding::Utf16LeBom, ten));
    // Signs, spaces, values outside the slider range, and 2147483648, one more than the largest
    // 32-bit int.
    Write(t, "cr-clamped", "-5\r40\r+3\r 7 \r15\r15\r15\r15\r15\r2147483648\r");
    // Nine lines, one of them a word, so no valid preset can come of it.
    Write(t, "nine-and-word", "1\n2\n3\nfour\n5\n6\n7\n8\n9\n");
}

void SettingsSeeds() {
    const char* t = "fuzz_settings_text";
    // The entries cover escaped quotes and backslashes, Cyrillic names, an embedded CR LF, a dword
    // made from quint32(-31) (4294967265), binary data and an empty binary value.
    const QList<RegEntry> entries = {
        {QStringLiteral("lang"), RegValue(QStringLiteral("ru"))},
        {QStringLiteral("quote\"and\\"), RegValue(QStringLiteral("a\"b\\c"))},
        {QStringLiteral("Кириллица"), RegValue(QStringLiteral("значение"))},
        {QStringLiteral("lines"), RegValue(QStringLiteral("one\r\ntwo"))},
        {QStringLiteral("volume"), RegValue(quint32(-31))},
        {QStringLiteral("blob"), RegValue(QByteArray("\x00\x01\xfe\xff", 4))},
        {QStringLiteral("empty"), RegValue(QByteArray())},
    };
    Write(t, "export", SerializeRegistryText(entries));
    // As a registry editor exports by default: UTF-16 with its mark, CR LF.
    QString crlf = QString::fromUtf8(SerializeRegistryText(entries));
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    for (const auto& [name, encoding] : {std::pair{"utf16le-export", QStringConverter::Utf16LE},
                                         std::pair{"utf16be-export", QStringConverter::Utf16BE}})
        Write(t, name, QStringEncoder(encoding, QStringConverter::Flag::WriteBom).encode(crlf));
    // Holds a value under another key ahead of the player's key, whose name is written in another
    // letter case; a hex value continued onto a second line; and a typed hex(1) value.
    Write(t, "continued-and-other-key",
          "\xEF\xBB\xBFWindows Registry Editor Version "
          "5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n"
          "\"x\"=dword:00000001\r\n[hkey_current_user\\software\\wavelux\\WAVELUX]\r\n"
          "\"long\"=hex:00,01,02,\\\r\n  03,04\r\n\"LANG\"=\"en\"\r\n\"bad\"=hex(1):61,00,62\r\n");
}

void SignatureSeeds() {
    const char* t = "fuzz_signature_trailer";
    // The target's fixed key, so a seed holds a trailer that verifies.
    std::array<unsigned char, PublisherKeySize> pk{};
    std::array<unsigned char, SecretKeySize> sk{};
    // The same seed the fuzz target uses, so both derive the same key pair.
    const std::array<unsigned char, crypto_sign_SEEDBYTES> seed{7};
    if (sodium_init() < 0 || crypto_sign_seed_keypair(pk.data(), sk.data(), seed.data()) != 0)
        std::exit(1);
    // The length is given explicitly: one 0x7f byte plus the 17 characters of the text make 18.
    const QByteArray image("\x7f"
                           "ELF a small image",
                           18);
    const Bytes imageBytes(reinterpret_cast<const unsigned char*>(image.data()),
                           size_t(image.size()));
    const std::vector<unsigned char> trailer =
        MakeSignatureTrailer(imageBytes, "Wavelux_4.0.5", sk);
    const QByteArray signedFile = image + QByteArray(reinterpret_cast<const char*>(trailer.data()),
                                                     qsizetype(trailer.size()));
    Write(t, "signed", signedFile);
    QByteArray badSignature = signedFile;
    // The last byte lies inside the appended trailer; flipping its lowest bit keeps the size but
    // breaks the signature.
    badSignature[badSignature.size() - 1] = char(badSignature.back() ^ 1);
    Write(t, "bad-signature", badSignature);
    // A version tag, a CR byte, the marker and 64 zero bytes, with no image in front.
    Write(t, "marker-only",
          QByteArray("Wavelux_4.0.5\x0d") +
              QByteArray(SignatureMarker.data(), qsizetype(SignatureMarker.size())) +
              QByteArray(64, '\0'));
    Write(t, "unsigned", image);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <seeds folder>\n");
        return 2;
    }
    // The folder name is decoded in the local 8-bit encoding; it has to be set before the seed
    // writers below, since Write builds every path on it.
    g_out = QString::fromLocal8Bit(argv[1]);
    IcySeeds();
    PlaylistSeeds();
    HeaderSeeds();
    CatalogueSeeds();
    LineFileSeeds();
    PresetSeeds();
    SettingsSeeds();
    SignatureSeeds();
    return 0;
}
