/*
 * Checks that when five probes start at once in one folder, exactly one takes the lock and the
 * other four hand over. It then follows that holder through a handover, a quit by control message
 * and a kill. Each probe is a separate process that waits for the shared go file, so touching that
 * file releases all five at nearly the same moment. The holder is known by its first output line,
 * and every later step talks to it over the socket in the folder.
 */
#include "WaitBounds.h"
#include "platform/ControlChannel.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

using namespace wavelux;
using namespace wavelux::test;

namespace {

// Path of the probe executable, fixed at build time through the WAVELUX_PROBE macro.
const QString kProbe = QStringLiteral(WAVELUX_PROBE);

// Standard error goes straight to the test's own, so only standard output lines are read back; the
// caller checks the start with waitForStarted.
std::unique_ptr<QProcess> StartProbe(const QString& folder, const QString& go) {
    auto probe = std::make_unique<QProcess>();
    probe->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe->start(kProbe, {folder, go});
    return probe;
}

void Touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Reads lines until one equals `line`, discarding any others, for at most bound::kProcessMs. When
// nothing arrives within 200 ms and the process has ended, it checks once more what is buffered
// and returns that answer rather than waiting out the deadline.
bool WaitForLine(QProcess& process, const QByteArray& line) {
    const QDeadlineTimer deadline(bound::kProcessMs);
    while (!deadline.hasExpired()) {
        if (process.canReadLine() && process.readLine().trimmed() == line)
            return true;
        if (!process.canReadLine() && !process.waitForReadyRead(200) &&
            process.state() == QProcess::NotRunning)
            return process.canReadLine() && process.readLine().trimmed() == line;
    }
    return false;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void fiveStartsLeaveOnePlayer_data();
    void fiveStartsLeaveOnePlayer();
};

void TestSingleInstance::fiveStartsLeaveOnePlayer_data() {
    // Four identical rows repeat the same race, each in its own fresh QTemporaryDir.
    QTest::addColumn<int>("round");
    for (int round = 1; round <= 4; ++round)
        QTest::addRow("round %d", round) << round;
}

void TestSingleInstance::fiveStartsLeaveOnePlayer() {
    QTemporaryDir folder;
    const QString go = folder.filePath(QStringLiteral("go"));
    std::vector<std::unique_ptr<QProcess>> probes;
    // All five start before the go file exists, so none can reach Acquire ahead of the others.
    for (int i = 0; i < 5; ++i)
        probes.push_back(StartProbe(folder.path(), go));
    for (auto& probe : probes)
        QVERIFY(probe->waitForStarted(bound::kProcessMs));
    Touch(go);

    QProcess* first = nullptr;
    int seconds = 0;
    for (auto& probe : probes) {
        // Probes are read in start order; each one's first line is either FIRST or SECOND followed
        // by 1 or 0 for whether its message was delivered.
        QVERIFY(probe->waitForReadyRead(bound::kProcessMs));
        const QByteArray line = probe->readLine().trimmed();
        if (line == "FIRST") {
            QVERIFY2(!first, "two processes hold the lock");
            first = probe.get();
        } else {
            QVERIFY2(line.startsWith("SECOND "), line.constData());
            // A handing-over probe returns right after sending, so it must end on its own with
            // exit code 0.
            QVERIFY(probe->waitForFinished(bound::kProcessMs));
            QCOMPARE(probe->exitStatus(), QProcess::NormalExit);
            QCOMPARE(probe->exitCode(), 0);
            ++seconds;
        }
    }
    QVERIFY(first);
    QCOMPARE(seconds, 4);
    QCOMPARE(first->state(), QProcess::Running);

    // A later start hands over to the holder, which handles the message first.
    auto later = StartProbe(folder.path(), go);
    QVERIFY(later->waitForFinished(bound::kProcessMs));
    QCOMPARE(later->exitCode(), 0);
    QCOMPARE(later->readAll().trimmed(), QByteArray("SECOND 1"));
    // The later probe sends lParam 2, and the holder prints GOT 2 for it.
    QVERIFY(WaitForLine(*first, "GOT 2"));

    // lParam 1 ends the holder; then the next start is the player again.
    const QString socket = folder.filePath(QStringLiteral("WAVELUX"));
    // The test sends straight to <folder>/WAVELUX, so it depends on SocketPath() naming that file.
    QVERIFY(SendControlMessage(socket, 1));
    QVERIFY(WaitForLine(*first, "GOT 1"));
    QVERIFY(first->waitForFinished(bound::kProcessMs));
    QCOMPARE(first->exitCode(), 0);
    auto next = StartProbe(folder.path(), go);
    QVERIFY(WaitForLine(*next, "FIRST"));

    // A player that dies leaves its socket file; the lock dies with it, and the
    // next player takes over the name.
    next->kill();
    QVERIFY(next->waitForFinished(bound::kProcessMs));
    // A kill skips any cleanup, so the socket file stays; the new probe must still print FIRST and
    // then receive on that same path.
    QVERIFY(QFile::exists(socket));
    auto after = StartProbe(folder.path(), go);
    QVERIFY(WaitForLine(*after, "FIRST"));
    QVERIFY(SendControlMessage(socket, 1));
    QVERIFY(after->waitForFinished(bound::kProcessMs));
    QCOMPARE(after->exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
