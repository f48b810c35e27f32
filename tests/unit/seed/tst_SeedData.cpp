/*
 * Checks the data files seeded into the build's share folder. Each equaliser preset must be ten CR
 * LF lines of plain integers from 0 to 30, and only the default preset may hold 15 on every line.
 * The default logo must read as an 80 by 80 JPEG. Share prefixes each name with a compile-time
 * folder, so the test reads the build tree.
 */
#include <QFile>
#include <QImageReader>
#include <QList>
#include <QTest>

// The shared data the player seeds into the user's data folder: the equaliser
// presets and the default station logo.
class SeedDataTest : public QObject {
    Q_OBJECT

    static QString Share(const QString& name) {
        return QStringLiteral(WAVELUX_SHARE_BUILD_DIR "/") + name;
    }

private slots:
    void preset_data() {
        QTest::addColumn<QString>("file");
        for (const char* name :
             {"default", "classical", "club", "dance", "fullbass", "fullbasstremble", "largehall",
              "live", "party", "pop", "reggae", "rock", "ska", "softrock"})
            QTest::newRow(name) << QString::fromLatin1(name) + ".txt";
    }
    void preset() {
        QFETCH(QString, file);
        QFile f(Share("eq/" + file));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.endsWith("\r\n"));
        // Ten LF, ten CR and a CR LF ending mean ten lines. The per-line CR check below then rules
        // out any bare CR or bare LF.
        QCOMPARE(bytes.count('\n'), 10);
        QCOMPARE(bytes.count('\r'), 10);
        QList<QByteArray> lines = bytes.split('\n');
        // The split leaves one empty piece after the final LF, and dropping it leaves exactly the
        // ten band lines.
        lines.removeLast();
        int flat = 0;
        for (QByteArray line : lines) {
            QVERIFY(line.endsWith('\r'));
            line.chop(1);
            bool ok = false;
            const int value = line.toInt(&ok);
            // The round trip through QByteArray::number rejects forms that parse but print
            // differently, such as "015" or " 15".
            QVERIFY2(ok && QByteArray::number(value) == line, line);
            QVERIFY(value >= 0 && value <= 30);
            flat += value == 15;
        }
        // Only the default leaves every band at 0 dB.
        QCOMPARE(flat == 10, file == "default.txt");
    }

    void defaultLogo() {
        QImageReader reader(Share("mylogo/def.jpg"));
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), QSize(80, 80));
    }
};

QTEST_GUILESS_MAIN(SeedDataTest)
#include "tst_SeedData.moc"
