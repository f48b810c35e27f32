/*
 * Serves numbered interface lines from two embedded text tables, chosen on each call by the
 * program-wide language code. Each table is read and decoded on first use, and its lines are
 * cached in its TextTable entry, so later calls only index the cached list. Any failure, from a
 * bad line number to an unreadable or wrongly encoded resource, is thrown by Fail and caught by
 * Guarded in GetLangLine, which then returns an empty text.
 */
#include "logic/InterfaceTexts.h"

#include "logic/LogError.h"

#include <QByteArrayView>
#include <QFile>
#include <QStringDecoder>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace wavelux {

namespace {

struct TextTable {
    const char* resource;
    const char* encoding;
    QByteArrayView byteOrderMark; // dropped from the front when present
    // Empty until Lines reads the table; if the read throws, it stays empty and is read again on
    // the next call.
    std::optional<QStringList> lines;
};

// Used as an index into the array in Table, so the enumerators must stay in the same order as its
// entries.
enum TableIndex { EnglishTable, RussianTable };

// The Russian table is decoded by name, never through the locale, so it reads
// the same on every system.
TextTable& Table(TableIndex index) {
    static TextTable tables[] = {
        {":/texts/EN", "UTF-8", "\xEF\xBB\xBF", std::nullopt},
        {":/texts/RU", "windows-1251", {}, std::nullopt},
    };
    return tables[index];
}

QString& CurrentLanguageCode() {
    static QString code = QStringLiteral("ru");
    return code;
}

[[noreturn]] void Fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

QStringList ReadTable(const TextTable& table) {
    QFile file(QString::fromLatin1(table.resource));
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
    QByteArray bytes = file.readAll();
    if (!table.byteOrderMark.isEmpty() && bytes.startsWith(table.byteOrderMark))
        bytes.remove(0, table.byteOrderMark.size());

    QStringDecoder decoder(table.encoding, QStringConverter::Flag::ConvertInitialBom);
    if (!decoder.isValid())
        Fail(QStringLiteral("no decoder for %1").arg(QString::fromLatin1(table.encoding)));
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        Fail(QStringLiteral("%1 is not valid %2")
                 .arg(file.fileName(), QString::fromLatin1(table.encoding)));

    // Every line ends in CR LF, so the piece after the last one is not a line.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // For example, "a\r\nb\r\n" splits into "a", "b" and an empty piece, which this drops; a
    // resource whose end lacks CR LF loses its last real line here.
    lines.removeLast();
    return lines;
}

const QStringList& Lines(TextTable& table) {
    if (!table.lines)
        table.lines = ReadTable(table);
    return *table.lines;
}

} // namespace

QString LanguageCode() {
    return CurrentLanguageCode();
}

void SetLanguageCode(const QString& code) {
    CurrentLanguageCode() = code;
}

QString GetLangLine(int line) {
    QString text;
    Guarded("получение строк", [&] {
        if (line < 1 || line > InterfaceLineCount)
            Fail(QStringLiteral("line %1 outside 1..%2").arg(line).arg(InterfaceLineCount));
        const QStringList& lines =
            Lines(Table(LanguageCode() == QLatin1String("ru") ? RussianTable : EnglishTable));
        if (line > lines.size())
            Fail(QStringLiteral("the table has only %1 lines").arg(lines.size()));
        text = lines.at(line - 1);
    });
    return text;
}

} // namespace wavelux
