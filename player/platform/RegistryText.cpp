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

// Splits into logical lines: CR LF or LF ends a line, a trailing backslash
// continues it on the next one (long hex data). A line that is not valid UTF-8
// becomes empty, so it is skipped.
QStringList LogicalLines(const QByteArray& text) {
    QStringList lines;
    QString pending;
    const QByteArray body = text.startsWith("\xEF\xBB\xBF") ? text.mid(3) : text;
    for (QByteArray raw : body.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        QStringDecoder decode(QStringDecoder::Utf8);
        QString line = decode(raw);
        if (decode.hasError())
            line.clear();
        line = line.trimmed();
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

bool HasLoneSurrogate(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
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

QList<RegEntry> ParseRegistryText(const QByteArray& text) {
    QList<RegEntry> entries;
    // Values before any key line still count, so a damaged key line loses nothing.
    bool inKey = true;
    for (const QString& line : LogicalLines(text)) {
        if (line.startsWith(u'[')) {
            inKey = line.compare(QLatin1String(RegistryKeyLine), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inKey)
            continue;
        if (auto entry = ParseValueLine(line))
            SetEntry(entries, entry->first, entry->second);
    }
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
