#include "logic/LineFile.h"

#include "logic/OutsideText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <memory>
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

const std::array<Mark, 3>& Marks() {
    static const std::array<Mark, 3> marks{{
        {LineFileEncoding::Utf8Bom, QByteArray("\xEF\xBB\xBF", 3)},
        {LineFileEncoding::Utf16LeBom, QByteArray("\xFF\xFE", 2)},
        {LineFileEncoding::Utf16BeBom, QByteArray("\xFE\xFF", 2)},
    }};
    return marks;
}

QString DecodeBody(LineFileEncoding encoding, QByteArrayView body) {
    static const std::array<QStringConverter::Encoding, 5> qtEncodings{
        QStringConverter::Utf8, QStringConverter::Utf8, QStringConverter::Utf8,
        QStringConverter::Utf16LE, QStringConverter::Utf16BE};
    if (encoding == LineFileEncoding::Windows1251)
        return FromWindows1251(body);
    if (auto text = DecodeStrict(qtEncodings[size_t(encoding)], body))
        return *text;
    Fail(QStringLiteral("text is not valid in the encoding of its byte-order mark"));
}

QByteArray EncodeBody(LineFileEncoding encoding, const QString& text) {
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
    file.lines = SplitLines(DecodeBody(file.encoding, body));
    return file;
}

QByteArray EncodeLineFile(const LineFile& file) {
    QByteArray bytes;
    for (const Mark& mark : Marks())
        if (mark.encoding == file.encoding)
            bytes = mark.bytes;
    QString text;
    for (const QString& line : file.lines)
        text += line + QStringLiteral("\r\n");
    return bytes + EncodeBody(file.encoding, text);
}

LineFile ReadLineFile(const QString& path) {
    QFile in(path);
    if (!in.exists()) {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            Fail(QStringLiteral("cannot create the folder of %1").arg(path));
        WriteLineFile(path, LineFile{});
        return LineFile{};
    }
    if (!in.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot open %1: %2").arg(path, in.errorString()));
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        Fail(QStringLiteral("cannot read %1: %2").arg(path, in.errorString()));
    return DecodeLineFile(bytes);
}

void WriteLineFile(const QString& path, const LineFile& file) {
    const QByteArray bytes = EncodeLineFile(file);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        Fail(QStringLiteral("cannot write %1: %2").arg(path, out.errorString()));
    if (out.write(bytes) != bytes.size() || !out.commit())
        Fail(QStringLiteral("cannot write %1: %2").arg(path, out.errorString()));
}

} // namespace wavelux
