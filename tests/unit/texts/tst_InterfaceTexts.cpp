/*
 * Checks the two interface text tables, ":/texts/EN" and ":/texts/RU", which hold one CR LF line
 * per numbered string. English is UTF-8 with a byte-order mark, and Russian has one byte per
 * letter. Each table is checked both as raw resource bytes and through the lookup: SetLanguageCode
 * chooses the table, GetLangLine(n) returns line n, and LanguageCode reports the current code. The
 * raw-byte helpers decode on their own, so a decoding fault in the lookup shows up as a mismatch.
 * Logged errors are observed through ErrorCapture::messages.
 */
#include "ErrorCapture.h"
#include "logic/InterfaceTexts.h"

#include <QFile>
#include <QLoggingCategory>
#include <QStringDecoder>
#include <QStringList>
#include <QTest>
#include <climits>
#include <langinfo.h>
#include <set>

using namespace wavelux;
using wavelux::test::ErrorCapture;

namespace {

// Numbers that no text uses; they stay empty so that the numbering holds.
const std::set<int> kUnusedLines = {9, 10, 11, 12, 63, 64, 65, 66, 67, 85, 90, 91, 92, 93, 94, 95};

// English lines 1..59 end in one blank except these; later ones never do.
const std::set<int> kEnglishWithoutBlank = {18, 19, 21, 24, 38, 54};
const std::set<int> kRussianWithBlank = {48, 51};

bool EndsInBlank(const QString& language, int line) {
    if (language == "EN")
        return line <= 59 && !kEnglishWithoutBlank.count(line);
    return kRussianWithBlank.count(line) > 0;
}

// An empty array on a failed open makes resourceBytes fail at its non-empty check.
QByteArray ResourceBytes(const QString& language) {
    QFile file(":/texts/" + language);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Raw lines of a table: split at CR LF, the byte-order mark removed, the
// empty piece after the final CR LF dropped.
QList<QByteArray> RawLines(const QString& language) {
    QByteArray bytes = ResourceBytes(language);
    if (language == "EN" && bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray& line : lines)
        line.chop(line.endsWith('\r') ? 1 : 0);
    // For an empty resource, the split yields a single empty piece, so the result is an empty
    // list.
    lines.removeLast();
    return lines;
}

// Windows-1251 for the only bytes the Russian table may hold: ASCII and the
// Cyrillic letters А..я (C0..FF). Written out here so the check does not lean
// on the decoder under test.
QString FromCyrillicBytes(const QByteArray& bytes, bool* ok) {
    QString text;
    *ok = true;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // As an example, 0xC0 maps to U+0410 and 0xFF maps to U+044F. A byte from 0x80 to 0xBF
        // sets ok to false, while decoding goes on with the rest.
        if (b < 0x80)
            text += QChar(b);
        else if (b >= 0xC0)
            text += QChar(0x0410 + (b - 0xC0));
        else
            *ok = false;
    }
    return text;
}

class InterfaceTextsTest : public QObject {
    Q_OBJECT

private slots:
    // Enables debug output of the wavelux.errors category, so the lookup's error messages in it
    // are not filtered out.
    void initTestCase() { QLoggingCategory::setFilterRules("wavelux.errors.debug=true"); }
    // The language code persists between tests, so resetting it to "ru" gives each following test
    // the default.
    void cleanup() { SetLanguageCode("ru"); }

    void russianByDefault() {
        // This is the first test function and runs before any SetLanguageCode, so it sees the
        // lookup's initial code.
        QCOMPARE(LanguageCode(), QStringLiteral("ru"));
        QCOMPARE(GetLangLine(1), QStringLiteral("В избранное"));
    }

    void resourceBytes_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("EN") << "EN";
        QTest::newRow("RU") << "RU";
    }
    void resourceBytes() {
        QFETCH(QString, language);
        const QByteArray bytes = ResourceBytes(language);
        QVERIFY(!bytes.isEmpty());
        // Only the English table opens with a UTF-8 byte-order mark.
        QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), language == "EN");
        QVERIFY(bytes.endsWith("\r\n"));
        // Together with the equal CR and LF counts below, this means every line ends in exactly
        // one CR LF.
        QCOMPARE(bytes.count("\r\n"), InterfaceLineCount);
        QCOMPARE(bytes.count('\r'), InterfaceLineCount); // no bare CR
        QCOMPARE(bytes.count('\n'), InterfaceLineCount); // no bare LF

        const QList<QByteArray> lines = RawLines(language);
        QCOMPARE(lines.size(), InterfaceLineCount);
        for (int n = 1; n <= InterfaceLineCount; ++n) {
            const QByteArray& line = lines[n - 1];
            const QByteArray where = language.toLatin1() + " line " + QByteArray::number(n);
            // Unused numbers must be empty lines, so that line n stays at index n - 1.
            if (kUnusedLines.count(n)) {
                QVERIFY2(line.isEmpty(), where);
                continue;
            }
            QVERIFY2(!line.isEmpty(), where);
            QVERIFY2(!line.startsWith(' '), where);
            // Together with the next check, a line may end in at most one blank.
            QVERIFY2(!line.endsWith("  "), where);
            QVERIFY2(line.endsWith(' ') == EndsInBlank(language, n), where);
        }
    }

    void englishIsUtf8() {
        const QList<QByteArray> lines = RawLines("EN");
        // One decoder is fed every line, so hasError reports an invalid sequence seen in any of
        // them.
        QStringDecoder decoder(QStringConverter::Utf8);
        for (const QByteArray& line : lines)
            (void)decoder.decode(line);
        QVERIFY(!decoder.hasError());
    }

    void englishOddLetters() {
        const QList<QByteArray> lines = RawLines("EN");
        const QString line51 = QString::fromUtf8(lines[50]);
        QVERIFY(line51.startsWith(
            "Listening to Internet radio on low? Speed \u200B\u200BInternet (EDGE"));
        QCOMPARE(line51.count(QChar(0x200B)), 2);
        QCOMPARE(QString::fromUtf8(lines[67]), QString(QChar(0x0421)) + "lose");
        QCOMPARE(lines[67].size(), 6); // two bytes for Es, then "lose"
        // No other line carries a zero-width space or a Cyrillic letter.
        for (int n = 1; n <= InterfaceLineCount; ++n) {
            if (n == 51 || n == 68)
                continue;
            for (char c : lines[n - 1])
                QVERIFY2(static_cast<unsigned char>(c) < 0x80, QByteArray::number(n));
        }
    }

    // Every Russian line, decoded independently of the lookup, is what the
    // lookup gives: one byte per letter, whatever the locale.
    void russianMatchesBytes() {
        const QList<QByteArray> lines = RawLines("RU");
        SetLanguageCode("ru");
        for (int n = 1; n <= InterfaceLineCount; ++n) {
            bool ok = false;
            // An unused line decodes to an empty expected text, so the lookup must return empty
            // for it too.
            const QString expected = FromCyrillicBytes(lines[n - 1], &ok);
            QVERIFY2(ok, QByteArray::number(n));
            QCOMPARE(GetLangLine(n), expected);
        }
    }

    void englishMatchesBytes() {
        const QList<QByteArray> lines = RawLines("EN");
        SetLanguageCode("en");
        for (int n = 1; n <= InterfaceLineCount; ++n)
            QCOMPARE(GetLangLine(n), QString::fromUtf8(lines[n - 1]));
    }

    void plainLocale() {
        // The result depends on the process locale, so the test runs only when LC_ALL is C.
        if (qgetenv("LC_ALL") != "C")
            QSKIP("meaningful only under LC_ALL=C");
        // Confirms that the C locale really applies, with ASCII as its code set.
        QCOMPARE(QByteArray(nl_langinfo(CODESET)), QByteArray("ANSI_X3.4-1968"));
        // Even under an ASCII-only locale, the Russian line must come out in Cyrillic. The lookup
        // therefore cannot be decoding through the locale.
        QCOMPARE(GetLangLine(48), QStringLiteral("Версия "));
    }

    void selectedLines_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("russian");
        QTest::newRow("1") << 1 << "Liked "
                           << "В избранное";
        QTest::newRow("2") << 2 << "Remove from favorites "
                           << "Убрать из избранного";
        QTest::newRow("6") << 6 << "Internet "
                           << "Интернет";
        QTest::newRow("18") << 18 << "Cancel"
                            << "Отмена";
        QTest::newRow("44") << 44 << "Radio: "
                            << "Радио :";
        QTest::newRow("48") << 48 << "Version "
                            << "Версия ";
        QTest::newRow("51") << 51
                            << "Listening to Internet radio on low? Speed \u200B\u200BInternet "
                               "(EDGE 2G 3G). Saving traffic. Excellent sound quality. Hundreds "
                               "of radio stations. "
                            << "Прослушивание интернет радио на низкой скорости интернета (EDGE 2G "
                               "3G). Экономия трафика. Отличное качество звука. Сотни "
                               "радиостанций. ";
        QTest::newRow("54") << 54 << "We are in social networks:"
                            << "Мы в соцсетях :";
        QTest::newRow("59") << 59 << "Edit "
                            << "Редактировать";
        QTest::newRow("60") << 60 << "Delete"
                            << "Удалить";
        QTest::newRow("68") << 68 << "\u0421lose"
                            << "Закрыть";
        QTest::newRow("86") << 86 << "Find"
                            << "Найти";
        QTest::newRow("96") << 96 << "VIEW MORE..."
                            << "ПОДРОБНЕЕ...";
        QTest::newRow("98") << 98 << "Sound on \\ off"
                            << "Звук вкл\\выкл";
        QTest::newRow("102") << 102 << "Record On | Off"
                             << "Запись вкл|выкл";
        QTest::newRow("105") << 105 << "The choice of quality"
                             << "Выбор качества";
        // Unused numbers give empty strings in both languages, and selectedLines requires that no
        // error is logged for them.
        QTest::newRow("unused 9") << 9 << ""
                                  << "";
        QTest::newRow("unused 95") << 95 << ""
                                   << "";
    }
    void selectedLines() {
        QFETCH(int, line);
        QFETCH(QString, english);
        QFETCH(QString, russian);
        // No lookup in this test, including those of unused lines, may log an error.
        ErrorCapture errors;
        SetLanguageCode("en");
        QCOMPARE(GetLangLine(line), english);
        SetLanguageCode("ru");
        QCOMPARE(GetLangLine(line), russian);
        QVERIFY(ErrorCapture::messages.isEmpty());
    }

    // Both tables stay cached; the answer follows the code at each call.
    void switchAnsweredAtOnce() {
        // Repeated switching must flip the answer every time, not stick to the first table used.
        for (int round = 0; round < 3; ++round) {
            SetLanguageCode("en");
            QCOMPARE(GetLangLine(86), QStringLiteral("Find"));
            SetLanguageCode("ru");
            QCOMPARE(GetLangLine(86), QStringLiteral("Найти"));
        }
    }

    // Exactly "ru" selects Russian; any other code English.
    void codes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("line1");
        QTest::newRow("ru") << "ru"
                            << "В избранное";
        // Case changes, trailing blanks and region suffixes all fall to English; for example, "RU"
        // and "ru-RU" both give "Liked ".
        for (const char* code : {"en", "RU", "Ru", "de", "", "ru ", "ru-RU"})
            QTest::addRow("'%s'", code) << QString(code) << "Liked ";
    }
    void codes() {
        QFETCH(QString, code);
        QFETCH(QString, line1);
        SetLanguageCode(code);
        // LanguageCode returns the code exactly as given, even when that code selects English.
        QCOMPARE(LanguageCode(), code);
        QCOMPARE(GetLangLine(1), line1);
    }

    void outOfRange_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("line");
        for (const QString& code : {QStringLiteral("ru"), QStringLiteral("en")}) {
            // The rows are zero, a negative number, one past the last line and both int extremes,
            // each in both languages.
            for (int line : {0, -1, InterfaceLineCount + 1, INT_MIN, INT_MAX})
                QTest::addRow("%s %d", qPrintable(code), line) << code << line;
        }
    }
    void outOfRange() {
        QFETCH(QString, code);
        QFETCH(int, line);
        SetLanguageCode(code);
        // Capture starts after SetLanguageCode, so only the lookup's message is counted.
        ErrorCapture errors;
        QCOMPARE(GetLangLine(line), QString());
        // A single failed lookup logs exactly one message.
        QCOMPARE(ErrorCapture::messages.size(), 1);
        QVERIFY2(ErrorCapture::messages[0].startsWith("получение строк"),
                 qPrintable(ErrorCapture::messages[0]));
        // The failure leaves later lookups intact.
        QVERIFY(!GetLangLine(1).isEmpty());
    }
};

} // namespace

QTEST_GUILESS_MAIN(InterfaceTextsTest)
#include "tst_InterfaceTexts.moc"
