/*
 * Decodes 8-bit text that comes from outside and converts it to and from Windows-1251.
 * DecodeStrict is a stateless Qt decoder that turns any decoding error into an empty optional. The
 * Windows-1251 pair goes through iconv by way of UTF-8 and throws on any byte or character without
 * a counterpart. DecodeOutsideText tries UTF-8, then Windows-1251, then Latin-1.
 */
#include "logic/OutsideText.h"

#include <QStringDecoder>
#include <iconv.h>
#include <memory>
#include <stdexcept>

namespace wavelux {

namespace {

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// One whole conversion; an unmappable or invalid sequence fails.
QByteArray Iconv(const char* to, const char* from, QByteArrayView input) {
    const iconv_t raw = iconv_open(to, from);
    if (raw == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("no conversion from ") + from + " to " + to);
    // Closes the descriptor on every path out, including the throws below.
    std::unique_ptr<void, IconvCloser> cd(raw);
    // A UTF-8 character is at most four bytes, so this room lets one iconv call finish in either
    // direction; the unused tail is cut off below.
    QByteArray output(input.size() * 4 + 4, Qt::Uninitialized);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = size_t(input.size());
    char* out = output.data();
    size_t outLeft = size_t(output.size());
    if (iconv(raw, &in, &inLeft, &out, &outLeft) == size_t(-1))
        throw std::runtime_error(std::string("bytes not convertible from ") + from + " to " + to +
                                 " at offset " + std::to_string(input.size() - qsizetype(inLeft)));
    output.truncate(output.size() - qsizetype(outLeft));
    return output;
}

} // namespace

std::optional<QString> DecodeStrict(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless |
                                         QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString FromWindows1251(QByteArrayView bytes) {
    return QString::fromUtf8(Iconv("UTF-8", "WINDOWS-1251", bytes));
}

QByteArray ToWindows1251(const QString& text) {
    return Iconv("WINDOWS-1251", "UTF-8", text.toUtf8());
}

QString DecodeOutsideText(QByteArrayView bytes) {
    if (auto text = DecodeStrict(QStringConverter::Utf8, bytes))
        return *text;
    // Every byte has a character in Windows-1251 but 0x98.
    try {
        return FromWindows1251(bytes);
    } catch (const std::exception&) {
        // Latin-1 maps every byte to a character, so this last step turns any bytes into text.
        return QString::fromLatin1(bytes.data(), bytes.size());
    }
}

} // namespace wavelux
