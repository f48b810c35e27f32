// The engine's pure rules: the title in the metadata, the proxy text, the
// buffer choice, when a dropped station is opened again, and the hand-over to
// the main thread that a teardown can call off.
#include "WaitBounds.h"
#include "logic/OutsideText.h"
#include "logic/engine/MainThreadHandOver.h"
#include "logic/engine/NetworkOptions.h"
#include "logic/engine/ReopenSchedule.h"
#include "logic/engine/StreamTitle.h"

#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <thread>

using namespace wavelux;

class EngineRulesTest : public QObject {
    Q_OBJECT
private slots:
    void title_data() {
        QTest::addColumn<QString>("metadata");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<QString>("title");
        // The title runs from after "StreamTitle='" to one character before the first ';' in the
        // whole text. 'AB;C'; therefore yields "A", and a ';' ahead of the field yields "Unknown".
        // An empty or all-blank title becomes "Unknown", other blanks are kept, and with no
        // StreamTitle field there is no value at all.
        QTest::newRow("usual") << "StreamTitle='A - B';StreamUrl='';" << true << "A - B";
        QTest::newRow("empty title") << "StreamTitle='';" << true << "Unknown";
        QTest::newRow("semicolon inside") << "StreamTitle='AB;C';" << true << "A";
        QTest::newRow("no semicolon") << "StreamTitle='Song'" << true << "Unknown";
        QTest::newRow("semicolon before") << "StreamUrl='x';StreamTitle='T';" << true << "Unknown";
        QTest::newRow("blanks only") << "StreamTitle='   ';" << true << "Unknown";
        QTest::newRow("blanks kept")
            << "StreamTitle=' In the middle ';" << true << " In the middle ";
        QTest::newRow("apostrophe") << "StreamTitle='Rock'n'Roll';" << true << "Rock'n'Roll";
        QTest::newRow("no title field") << "StreamUrl='http://x';" << false << "";
        QTest::newRow("nothing") << "" << false << "";
    }
    void title() {
        QFETCH(QString, metadata);
        QFETCH(bool, reported);
        QFETCH(QString, title);
        const auto extracted = ExtractStreamTitle(metadata);
        QCOMPARE(extracted.has_value(), reported);
        if (reported)
            QCOMPARE(*extracted, title);
    }

    void outsideText_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // Bytes that form valid UTF-8 are read as UTF-8, and others as windows-1251. A byte that
        // code page leaves undefined keeps its own value as the code point.
        QTest::newRow("ascii") << QByteArray("Song") << "Song";
        QTest::newRow("utf-8") << QByteArray("\xd0\x9f\xd1\x80\xd0\xb8") << "При";
        QTest::newRow("windows-1251") << QByteArray("\xcf\xf0\xe8") << "При";
        QTest::newRow("undefined 0x98 kept") << QByteArray("a\x98") << QString::fromLatin1("a\x98");
    }
    void outsideText() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(DecodeOutsideText(bytes), text);
    }

    void proxy_data() {
        QTest::addColumn<QStringList>("fields"); // login, password, address, port
        QTest::addColumn<QByteArray>("text");
        // "login:password@" appears only when both credentials are set, and "address:port" only
        // when both server fields are set. Each half is dropped alone, and with both dropped the
        // result is empty.
        QTest::newRow("credentials only") << QStringList{"u", "p", "", ""} << QByteArray("u:p@");
        QTest::newRow("server only") << QStringList{"", "", "h", "3128"} << QByteArray("h:3128");
        QTest::newRow("both") << QStringList{"u", "p", "h", "3128"} << QByteArray("u:p@h:3128");
        QTest::newRow("neither") << QStringList{"u", "", "h", ""} << QByteArray();
        QTest::newRow("port missing") << QStringList{"u", "p", "h", ""} << QByteArray("u:p@");
        QTest::newRow("password missing") << QStringList{"u", "", "h", "1"} << QByteArray("h:1");
    }
    void proxy() {
        QFETCH(QStringList, fields);
        QFETCH(QByteArray, text);
        QCOMPARE(BuildProxyString(fields[0], fields[1], fields[2], fields[3]), text);
    }

    void buffer_data() {
        QTest::addColumn<double>("slider");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("label");
        // The slider is rounded half to even, so 2.5 goes to 2 and 3.5 to 4 (45 s). A position
        // outside 1 to 5 falls back to 5 s, and the label is zero-padded to two digits.
        QTest::newRow("1") << 1.0 << 5 << "05";
        QTest::newRow("2") << 2.0 << 15 << "15";
        QTest::newRow("2.5 to even") << 2.5 << 15 << "15";
        QTest::newRow("3") << 3.0 << 30 << "30";
        QTest::newRow("3.5 to even") << 3.5 << 45 << "45";
        QTest::newRow("5") << 5.0 << 64 << "64";
        QTest::newRow("outside") << 7.0 << 5 << "05";
    }
    void buffer() {
        QFETCH(double, slider);
        QFETCH(int, seconds);
        QFETCH(QString, label);
        const BufferChoice choice = BufferChoiceFor(slider);
        QCOMPARE(choice.seconds, seconds);
        QCOMPARE(choice.label, label);
    }

    // Drops at the given seconds: the pause before each reopening, -1 for none
    // (the station is given up).
    void reopenings_data() {
        QTest::addColumn<QList<int>>("dropsAt");
        QTest::addColumn<QList<int>>("pauses");
        // Within one minute the pauses are 1, 4 and 15 seconds, and a fourth drop gives up. At
        // second 60 the reopening from second 0 has aged out, so two remain and the pause is 15
        // again.
        QTest::newRow("pauses grow") << QList<int>{0, 2, 8} << QList<int>{1, 4, 15};
        QTest::newRow("a fourth drop within the minute gives up")
            << QList<int>{0, 2, 8, 30} << QList<int>{1, 4, 15, -1};
        QTest::newRow("given up stays given up within the minute")
            << QList<int>{0, 2, 8, 30, 59} << QList<int>{1, 4, 15, -1, -1};
        QTest::newRow("a minute later the oldest reopening no longer counts")
            << QList<int>{0, 2, 8, 60} << QList<int>{1, 4, 15, 15};
        QTest::newRow("drops far apart always wait the first pause")
            << QList<int>{0, 70, 140, 210} << QList<int>{1, 1, 1, 1};
    }
    void reopenings() {
        QFETCH(QList<int>, dropsAt);
        QFETCH(QList<int>, pauses);
        ReopenSchedule schedule;
        const auto start = ReopenSchedule::Clock::now();
        QList<int> got;
        for (int at : dropsAt) {
            const auto pause = schedule.Next(start + std::chrono::seconds(at));
            got << (pause ? int(std::chrono::duration_cast<std::chrono::seconds>(*pause).count())
                          : -1);
        }
        QCOMPARE(got, pauses);
        // Reset clears the history: a drop at the very time the station was given up gets a pause
        // again.
        schedule.Reset();
        QVERIFY(schedule.Next(start + std::chrono::seconds(dropsAt.back())).has_value());
    }

    void handOverRunsOnTheMainThreadAndCanBeCalledOff() {
        QObject context;
        // Run blocks the calling worker until the work has run on context's thread.
        // QTRY_VERIFY_WITH_TIMEOUT turns the event loop, which lets the queued work run.
        MainThreadHandOver handOver(&context);
        std::atomic<bool> ranOnMain{false};
        std::thread worker([&] {
            handOver.Run([&] { ranOnMain = QThread::currentThread() == context.thread(); });
        });
        QTRY_VERIFY_WITH_TIMEOUT(ranOnMain.load(), wavelux::test::bound::kRequestMs);
        worker.join();

        // A worker waiting for a main thread that is busy tearing down is
        // released without its work being run.
        std::atomic<int> result{-1};
        // Run returns false when Cancel releases it before the work runs. The 50 ms sleep keeps
        // the main thread from turning its event loop, so the work is still queued when Cancel
        // comes.
        std::thread waiting([&] { result = handOver.Run([] {}) ? 1 : 0; });
        // The work is queued, and not run: the event loop does not turn meanwhile.
        QThread::msleep(50);
        handOver.Cancel();
        waiting.join();
        QCOMPARE(result.load(), 0);
        QCoreApplication::processEvents(); // the dropped work does not run late
        // The cancelled state stays in force: a later Run returns false.
        QVERIFY(!handOver.Run([] {}));
    }

    void resetNeverRevivesTheWorkOfAWorkerThatLeft() {
        QObject context;
        MainThreadHandOver handOver(&context);
        // The counter is shared so that it outlives the worker. The work refers to the worker's
        // stack, so running it after the join would write into a gone frame, and runs must stay 0.
        auto runs = std::make_shared<std::atomic<int>>(0);
        std::atomic<int> result{-1};
        std::thread worker([&] {
            int onTheWorkersStack = 7;
            result = handOver.Run([&onTheWorkersStack, runs] {
                onTheWorkersStack = 8;
                ++*runs;
            })
                         ? 1
                         : 0;
        });
        // The work is queued, and not run: the event loop does not turn meanwhile.
        QThread::msleep(50);
        handOver.Cancel();
        worker.join(); // its stack is gone
        QCOMPARE(result.load(), 0);
        // Reset allows new hand-overs, but the work queued before Cancel must stay dropped when
        // events are processed.
        handOver.Reset(); // the next opening may hand over again
        QCoreApplication::processEvents();
        QCOMPARE(runs->load(), 0);

        std::atomic<bool> ran{false};
        // After Reset, a fresh Run works again while the old work still never runs.
        std::thread next([&] { handOver.Run([&] { ran = true; }); });
        QTRY_VERIFY_WITH_TIMEOUT(ran.load(), wavelux::test::bound::kRequestMs);
        next.join();
        QCOMPARE(runs->load(), 0);
    }
};

QTEST_GUILESS_MAIN(EngineRulesTest)
#include "test_engine_rules.moc"
