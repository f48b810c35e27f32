#include "platform/RegistryText.h"

#include <QStringDecoder>
#include <algorithm>
#include <optional>

namespace wavelux {
namespace {

// Reads a quoted text with \\ and \" escapes from `line` at `pos` (on the
// opening quote); leaves `pos` after the closing quote.
std::optional<QString> TakeQuoted(const QString& line, qsizetype& pos) {
    if (pos >= line.size() || line[pos] != u'"')
        return std::nullopt;
    QString out;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == u'"') {
            ++pos;
            return out;
        }
        if (c == u'\\') {
            if (++pos >= line.size() || (line[pos] != u'\\' && line[pos] != u'"'))
                return std::nullopt;
        }
        out += line[pos];
    }
    return std::nullopt;
}

bool IsHexDigits(QStringView text, qsizetype minSize, qsizetype maxSize) {
    return text.size() >= minSize && text.size() <= maxSize &&
           std::all_of(text.begin(), text.end(), [](QChar c) {
               const char16_t u = c.unicode();
               return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') ||
                      (u >= u'A' && u <= u'F');
           });
}

std::optional<QByteArray> ParseHexBytes(QStringView data) {
    QByteArray bytes;
    if (data.trimmed().isEmpty())
        return bytes;
    for (QStringView part : data.split(u',')) {
        part = part.trimmed();
        if (!IsHexDigits(part, 2, 2))
            return std::nullopt;
        bytes.append(char(part.toUInt(nullptr, 16)));
    }
    return bytes;
}

// A text ends at its trailing zeros, in every form, as the terminator of a
// registry string does; so a text reads the same after a write, which keeps a
// zero only inside hex(1) data.
QString WithoutTrailingZeros(QString text) {
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

std::optional<RegValue> ParseData(QStringView data) {
    if (data.startsWith(u'"')) {
        qsizetype pos = 0;
        const QString whole = data.toString();
        auto text = TakeQuoted(whole, pos);
        if (!text || pos != whole.size())
            return std::nullopt;
        return RegValue(WithoutTrailingZeros(*text));
    }
    if (data.startsWith(u"dword:")) {
        const QStringView digits = data.mid(6);
        if (!IsHexDigits(digits, 1, 8))
            return std::nullopt;
        return RegValue(quint32(digits.toUInt(nullptr, 16)));
    }
    if (data.startsWith(u"hex:")) {
        auto bytes = ParseHexBytes(data.mid(4));
        if (!bytes)
            return std::nullopt;
        return RegValue(*bytes);
    }
    if (data.startsWith(u"hex(1):")) {
        // A string written as UTF-16LE bytes with its terminating zero.
        auto bytes = ParseHexBytes(data.mid(7));
        if (!bytes || bytes->size() % 2 != 0)
            return std::nullopt;
        QString text;
        for (qsizetype i = 0; i + 1 < bytes->size(); i += 2)
            text += QChar(char16_t(uchar(bytes->at(i)) | uchar(bytes->at(i + 1)) << 8));
        return RegValue(WithoutTrailingZeros(text));
    }
    return std::nullopt;
}

std::optional<RegEntry> ParseValueLine(const QString& line) {
    qsizetype pos = 0;
    auto name = TakeQuoted(line, pos);
    if (!name || name->isEmpty() || pos >= line.size() || line[pos] != u'=')
        return std::nullopt;
    auto value = ParseData(QStringView(line).mid(pos + 1).trimmed());
    if (!value)
        return std::nullopt;
    return RegEntry{*name, *value};
}

bool HasLoneSurrogate(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

// The text of one line: UTF-16 as a registry editor exports it, else UTF-8.
// A line that does not decode (not valid UTF-8, or a lone surrogate that no
// write could give back) becomes empty, so it is skipped.
QString DecodeLine(QByteArrayView raw, std::optional<QStringConverter::Encoding> utf16) {
    if (raw.endsWith(utf16 == QStringConverter::Utf16BE ? QByteArrayView("\0\r", 2)
                     : utf16                            ? QByteArrayView("\r\0", 2)
                                                        : QByteArrayView("\r")))
        raw.chop(utf16 ? 2 : 1);
    // A mark inside the text is a character: taken as one, it would switch
    // the byte order.
    QStringDecoder decode(utf16.value_or(QStringConverter::Utf8),
                          utf16 ? QStringConverter::Flag::Stateless |
                                      QStringConverter::Flag::ConvertInitialBom
                                : QStringConverter::Flag::Stateless);
    QString line = decode(raw);
    if (decode.hasError() || HasLoneSurrogate(line))
        line.clear();
    return line;
}

// The raw lines: each ends at LF, a 16-bit one in UTF-16.
QList<QByteArrayView> RawLines(QByteArrayView body,
                               std::optional<QStringConverter::Encoding> utf16) {
    QList<QByteArrayView> lines;
    const qsizetype unit = utf16 ? 2 : 1;
    qsizetype start = 0;
    for (qsizetype i = 0; i + unit <= body.size(); i += unit) {
        const bool lineFeed = !utf16 ? body[i] == '\n'
                              : utf16 == QStringConverter::Utf16LE
                                  ? body[i] == '\n' && body[i + 1] == '\0'
                                  : body[i] == '\0' && body[i + 1] == '\n';
        if (!lineFeed)
            continue;
        lines.append(body.sliced(start, i - start));
        start = i + unit;
    }
    lines.append(body.sliced(start));
    return lines;
}

// Splits into logical lines: CR LF or LF ends a line, a trailing backslash
// continues it on the next one (long hex data). A byte-order mark says the
// text is UTF-16 (little or big end first) or UTF-8; without one it is UTF-8.
QStringList LogicalLines(const QByteArray& text) {
    QByteArrayView body(text);
    std::optional<QStringConverter::Encoding> utf16;
    if (body.startsWith("\xEF\xBB\xBF")) {
        body = body.sliced(3);
    } else if (body.startsWith("\xFF\xFE")) {
        utf16 = QStringConverter::Utf16LE;
        body = body.sliced(2);
    } else if (body.startsWith("\xFE\xFF")) {
        utf16 = QStringConverter::Utf16BE;
        body = body.sliced(2);
    }
    QStringList lines;
    QString pending;
    for (QByteArrayView raw : RawLines(body, utf16)) {
        QString line = DecodeLine(raw, utf16).trimmed();
        if (line.endsWith(u'\\')) {
            line.chop(1);
            pending += line;
            continue;
        }
        lines.append(pending + line);
        pending.clear();
    }
    if (!pending.isEmpty())
        lines.append(pending);
    return lines;
}

QString Quoted(const QString& text) {
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

QString HexBytes(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(','));
}

QString DataText(const RegValue& value) {
    if (const auto* text = std::get_if<QString>(&value)) {
        // A line break or zero cannot stand inside a quoted line, nor a lone
        // surrogate inside UTF-8.
        if (!text->contains(u'\n') && !text->contains(u'\r') && !text->contains(QChar(0)) &&
            !HasLoneSurrogate(*text))
            return Quoted(*text);
        QByteArray utf16;
        for (QChar c : *text + QChar(0))
            utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        return QStringLiteral("hex(1):") + HexBytes(utf16);
    }
    if (const auto* number = std::get_if<quint32>(&value))
        return QStringLiteral("dword:%1").arg(*number, 8, 16, QChar(u'0'));
    return QStringLiteral("hex:") + HexBytes(std::get<QByteArray>(value));
}

} // namespace

QList<RegEntry> ParseRegistryText(const QByteArray& text, bool* recognised) {
    QList<RegEntry> entries;
    bool blank = true;
    bool known = false;
    // Values before any key line still count, so a damaged key line loses nothing.
    bool inKey = true;
    for (const QString& line : LogicalLines(text)) {
        if (line.isEmpty())
            continue;
        blank = false;
        if (line.startsWith(u'[')) {
            inKey = line.compare(QLatin1String(RegistryKeyLine), Qt::CaseInsensitive) == 0;
            known = known || line.endsWith(u']');
            continue;
        }
        if (line == QLatin1String(RegistryHeaderLine) ||
            line == QLatin1String(OldRegistryHeaderLine))
            known = true;
        if (!inKey)
            continue;
        if (auto entry = ParseValueLine(line)) {
            SetEntry(entries, entry->first, entry->second);
            known = true;
        }
    }
    if (recognised)
        *recognised = blank || known;
    return entries;
}

QByteArray SerializeRegistryText(const QList<RegEntry>& entries) {
    QString text = QLatin1String(RegistryHeaderLine) + QStringLiteral("\n\n") +
                   QLatin1String(RegistryKeyLine) + u'\n';
    for (const auto& [name, value] : entries)
        text += Quoted(name) + u'=' + DataText(value) + u'\n';
    text += u'\n';
    return text.toUtf8();
}

std::optional<RegValue> FindEntry(const QList<RegEntry>& entries, const QString& name) {
    for (const auto& [entryName, value] : entries)
        if (entryName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

void SetEntry(QList<RegEntry>& entries, const QString& name, const RegValue& value) {
    for (auto& entry : entries) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    entries.append({name, value});
}

} // namespace wavelux
