// The header lines of a stream's answer, as libcurl hands them over.
#include "audio/HttpHeaders.h"

#include <QTest>

using namespace wavelux;

class TestHttpHeaders : public QObject {
    Q_OBJECT
private slots:
    void values_data();
    void values();
};

// Each row holds the raw answer, the name asked for, the string HeaderValue should give and the
// number HeaderNumber should make of it. The expected number is 0 whenever the value is blank,
// missing, not led by digits or too large.
void TestHttpHeaders::values_data() {
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("number");
    QTest::newRow("plain") << QByteArray("HTTP/1.0 200 OK\r\nicy-metaint: 8192\r\n\r\n")
                           << QByteArray("icy-metaint") << QByteArray("8192") << 8192;
    // The name is asked for in lower case while the answer writes it capitalised, and the tab and
    // spaces around the value are expected to be trimmed away.
    QTest::newRow("blanks around")
        << QByteArray("HTTP/1.0 200 OK\r\nContent-Type:\t audio/mpeg \t\r\n\r\n")
        << QByteArray("content-type") << QByteArray("audio/mpeg") << 0;
    QTest::newRow("blank value") << QByteArray("ICY 200 OK\r\nicy-br: \r\n\r\n")
                                 << QByteArray("icy-br") << QByteArray() << 0;
    QTest::newRow("empty value") << QByteArray("ICY 200 OK\r\nicy-br:\r\n\r\n")
                                 << QByteArray("icy-br") << QByteArray() << 0;
    // A redirect answer is followed by the final one in the same text, and 128 from the second
    // answer is expected, not 64 from the first.
    QTest::newRow("only the last answer counts")
        << QByteArray(
               "HTTP/1.1 302 Found\r\nicy-br: 64\r\n\r\nHTTP/1.1 200 OK\r\nicy-br: 128\r\n\r\n")
        << QByteArray("icy-br") << QByteArray("128") << 128;
    // No blank line ends this answer. HeaderNumber is expected to read only the leading digits, so
    // 64,64 gives 64 while the value itself stays whole.
    QTest::newRow("digits, then more") << QByteArray("ICY 200 OK\r\nicy-br: 64,64\r\n")
                                       << QByteArray("icy-br") << QByteArray("64,64") << 64;
    // The value comes back as written, but HeaderNumber is expected to give 0 instead of this
    // twelve-digit number.
    QTest::newRow("implausibly large")
        << QByteArray("ICY 200 OK\r\nicy-metaint: 999999999999\r\n") << QByteArray("icy-metaint")
        << QByteArray("999999999999") << 0;
    // A later header whose name differs only in case must not disturb the lookup of an earlier
    // one.
    QTest::newRow("capitalised name after others")
        << QByteArray("ICY 200 OK\r\nicy-br: 128\r\nICY-MetaInt: 8192\r\n\r\n")
        << QByteArray("icy-br") << QByteArray("128") << 128;
    QTest::newRow("missing") << QByteArray("ICY 200 OK\r\n\r\n") << QByteArray("icy-br")
                             << QByteArray() << 0;
}

void TestHttpHeaders::values() {
    QFETCH(QByteArray, lines);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QFETCH(int, number);
    // Splitting on newlines leaves each line ending in a carriage return, and the newline is put
    // back so every AddHeaderLine call gets one whole line. Only the piece after the final newline
    // is empty and skipped, so the blank separator line, a lone carriage return, still arrives.
    std::string headers;
    for (const QByteArray& line : lines.split('\n'))
        if (!line.isEmpty())
            AddHeaderLine(headers, (line + '\n').toStdString());
    const std::string got = HeaderValue(headers, name.toStdString());
    QCOMPARE(QByteArray::fromStdString(got), value);
    // HeaderNumber works on the string already found, and its long result is compared against the
    // row's int after widening.
    QCOMPARE(HeaderNumber(got), long(number));
}

QTEST_GUILESS_MAIN(TestHttpHeaders)
#include "test_http_headers.moc"
