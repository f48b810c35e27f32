#include "logic/LineFile.h"

#include "logic/OutsideText.h"
#include "platform/UserFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <optional>
#include <stdexcept>

namespace wavelux {

namespace {

[[noreturn]] void Fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

struct Mark {
    LineFileEncoding encoding;
    QByteArray bytes;
};

// EncodeLineFile looks up the mark to write in this same list; an encoding without an entry gets
// no mark.
const std::array<Mark, 3>& Marks() {
    static const std::array<Mark, 3> marks{{
        {LineFileEncoding::Utf8Bom, QByteArray("\xEF\xBB\xBF", 3)},
        {LineFileEncoding::Utf16LeBom, QByteArray("\xFF\xFE", 2)},
        {LineFileEncoding::Utf16BeBom, QByteArray("\xFE\xFF", 2)},
    }};
    return marks;
}

// A byte that has no character in the file's 8-bit encoding stands in its
// line as a lone surrogate, U+DC80 to U+DCFF, which nothing else decodes to;
// the write gives the byte back. So an undecodable line is kept as it was,
// and costs only itself.
constexpr char16_t StandInBase = 0xDC00;

// Only a lone one: the second half of a pair (U+10080, say) is a character.
bool IsStandIn(const QString& text, qsizetype i) {
    // For example, byte 0xC3 stands as U+DCC3 and passes, while U+DC80 right after a high
    // surrogate is half of a pair and fails.
    const char16_t c = text[i].unicode();
    return c >= StandInBase + 0x80 && c <= StandInBase + 0xFF &&
           !(i > 0 && text[i - 1].isHighSurrogate());
}

bool IsEightBit(LineFileEncoding encoding) {
    return encoding != LineFileEncoding::Utf16LeBom && encoding != LineFileEncoding::Utf16BeBom;
}

// Windows-1251 byte by byte; 0x98, the one byte it leaves undefined, as its stand-in.
const std::array<QChar, 256>& Windows1251Table() {
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> chars{};
        QByteArray defined;
        // All defined bytes are converted in one iconv call and mapped back by position, which
        // relies on each byte giving exactly one UTF-16 unit.
        for (int byte = 0; byte < 256; ++byte)
            if (byte != 0x98)
                defined.append(char(byte));
        const QString text = FromWindows1251(defined);
        for (qsizetype i = 0; i < defined.size(); ++i)
            chars[uchar(defined[i])] = text[i];
        chars[0x98] = QChar(char16_t(StandInBase + 0x98));
        return chars;
    }();
    return table;
}

QString DecodeEightBitLine(LineFileEncoding encoding, QByteArrayView line) {
    QString text;
    // Windows-1251 lines go through the table, so every byte maps to one character and such a line
    // never fails to decode.
    if (encoding == LineFileEncoding::Windows1251) {
        text.reserve(line.size());
        for (char byte : line)
            text += Windows1251Table()[uchar(byte)];
        return text;
    }
    if (auto decoded = DecodeStrict(QStringConverter::Utf8, line))
        return *decoded;
    text.reserve(line.size());
    for (char byte : line)
        text +=
            uchar(byte) < 0x80 ? QChar(char16_t(byte)) : QChar(char16_t(StandInBase + uchar(byte)));
    return text;
}

// Lines end at CR LF, LF or CR, in bytes: no 8-bit encoding read here uses
// those bytes inside a character.
QList<QByteArrayView> SplitByteLines(QByteArrayView bytes) {
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        // For example, "a\r\nb\rc\n" gives "a", "b" and "c": the final LF opens no empty line, but
        // "a\n\n" gives "a" and one empty line.
        lines.append(bytes.sliced(start, i - start));
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.append(bytes.sliced(start));
    return lines;
}

QByteArray EncodeRun(LineFileEncoding encoding, const QString& text) {
    switch (encoding) {
    case LineFileEncoding::Windows1251:
        return ToWindows1251(text);
    case LineFileEncoding::Utf16LeBom:
    case LineFileEncoding::Utf16BeBom: {
        QStringEncoder encoder(encoding == LineFileEncoding::Utf16LeBom
                                   ? QStringConverter::Utf16LE
                                   : QStringConverter::Utf16BE);
        return encoder.encode(text);
    }
    default:
        // A lone surrogate has no UTF-8 form; refuse it rather than write "?".
        if (auto back = DecodeStrict(QStringConverter::Utf8, text.toUtf8()); !back || *back != text)
            Fail(QStringLiteral("text holds a character without a UTF-8 form"));
        return text.toUtf8();
    }
}

// The text in the file's encoding, each stand-in back as its byte.
QByteArray EncodeBody(LineFileEncoding encoding, const QString& text) {
    if (!IsEightBit(encoding))
        return EncodeRun(encoding, text);
    QByteArray bytes;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsStandIn(text, i))
            continue;
        bytes += EncodeRun(encoding, text.mid(start, i - start));
        if (i < text.size())
            bytes += char(text[i].unicode() - StandInBase);
        start = i + 1;
    }
    return bytes;
}

QStringList SplitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

} // namespace

LineFile DecodeLineFile(const QByteArray& bytes) {
    LineFile file;
    QByteArrayView body(bytes);
    bool marked = false;
    for (const Mark& mark : Marks()) {
        if (bytes.startsWith(mark.bytes)) {
            file.encoding = mark.encoding;
            body = body.sliced(mark.bytes.size());
            marked = true;
            break;
        }
    }
    if (!marked)
        file.encoding = DecodeStrict(QStringConverter::Utf8, body) ? LineFileEncoding::Utf8
                                                                   : LineFileEncoding::Windows1251;
    if (!IsEightBit(file.encoding)) {
        // UTF-16 is decoded whole before splitting, since its CR and LF units are two bytes wide.
        // ConvertInitialBom keeps any mark after the one already stripped as text.
        QStringDecoder decoder(
            file.encoding == LineFileEncoding::Utf16LeBom ? QStringConverter::Utf16LE
                                                          : QStringConverter::Utf16BE,
            QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        file.lines = SplitLines(decoder.decode(body));
        return file;
    }
    for (QByteArrayView line : SplitByteLines(body))
        file.lines.append(DecodeEightBitLine(file.encoding, line));
    return file;
}

QByteArray EncodeLineFile(const LineFile& file) {
    QByteArray bytes;
    // Utf8 and Windows1251 have no entry, so their prefix stays empty.
    for (const Mark& mark : Marks())
        if (mark.encoding == file.encoding)
            bytes = mark.bytes;
    QString text;
    for (const QString& line : file.lines)
        text += line + QStringLiteral("\r\n");
    return bytes + EncodeBody(file.encoding, text);
}

LineFile ReadLineFile(const QString& path) {
    const std::optional<QByteArray> bytes = ReadUserFile(path, MaxLineFileBytes);
    if (bytes)
        return DecodeLineFile(*bytes);
    // A missing file gives no bytes here. The folder is made first so that the empty write below
    // can succeed; the new file is Utf8 with no lines.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        Fail(QStringLiteral("cannot create the folder of %1").arg(path));
    WriteLineFile(path, LineFile{});
    return LineFile{};
}

void WriteLineFile(const QString& path, const LineFile& file) {
    ReplaceUserFile(path, EncodeLineFile(file));
}

} // namespace wavelux
