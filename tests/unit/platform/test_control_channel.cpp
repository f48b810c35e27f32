/*
 * Tests the local-socket control channel and its single-instance lock. It checks the strict parse
 * and format of the one-line "WXMESSAGES <n>" message, that each message reaches ControlServer's
 * handler on the main thread before the sender gets its answer, the sender's time limits, and that
 * malformed lines are refused. It also covers the peer and permission checks, how a listener with
 * or without the lock treats whatever already stands at the socket path, and how a private runtime
 * folder is chosen. Senders block, so each one runs on a second thread through RunBesideEventLoop
 * while the main thread keeps the server's events moving. Every socket path comes from
 * NewSocketPath, unique within the test's temporary folder.
 */
#include "HostileFiles.h"
#include "WaitBounds.h"
#include "platform/ControlChannel.h"
#include "platform/SingleInstance.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace wavelux;
using wavelux::test::ModeOf;
namespace bound = wavelux::test::bound;

namespace {

// Runs `work` on another thread while the main thread keeps handling events.
template <class Work> void RunBesideEventLoop(Work work) {
    // Set by the worker and polled by the main thread, so it has to be atomic.
    std::atomic<bool> done = false;
    std::thread worker([&] {
        work();
        done = true;
    });
    // Pumping events every 5 ms is what lets a server living on the main thread accept and answer
    // while work blocks on the other thread.
    while (!done)
        QTest::qWait(5);
    // The loop ends only after work has returned, so join does not wait, and the references work
    // captured stay valid throughout.
    worker.join();
}

} // namespace

class TestControlChannel : public QObject {
    Q_OBJECT

private slots:
    void messageLine_data();
    void messageLine();
    void messagesReachTheHandler_data();
    void messagesReachTheHandler();
    void answerComesAfterHandling();
    void messageWaitsForItsHandler();
    void senderGivesUpAfterFiveSeconds();
    void senderWithoutServerReturnsAtOnce();
    void malformedLineIsNotHandled_data();
    void malformedLineIsNotHandled();
    void peerCheck();
    void socketIsForTheUserOnly();
    void staleSocketOnlyRemovedByLockHolder();
    void plantedSocketPath_data();
    void plantedSocketPath();
    void lockIsExclusive();
    void lockWithoutFolder();
    void privateUserFolder_data();
    void privateUserFolder();
    void runtimeFolderFromEnvironment();
    void fallbackRuntimeFolder_data();
    void fallbackRuntimeFolder();

private:
    // Holds every socket path the tests make; QTemporaryDir removes it with the test object.
    QTemporaryDir dir_;
    // Counts the paths handed out, giving s1, s2 and so on, so no two tests share a socket.
    int serial_ = 0;
    QString NewSocketPath() { return dir_.filePath(QStringLiteral("s%1").arg(++serial_)); }
};

// Rows pair a line with whether it parses and, if so, to what value: only the exact upper-case
// name, a single blank and a decimal number that fits in 32 signed bits is accepted.
void TestControlChannel::messageLine_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("lParam");
    QTest::newRow("quit") << QByteArray("WXMESSAGES 1") << true << qint64(1);
    QTest::newRow("restore") << QByteArray("WXMESSAGES 2") << true << qint64(2);
    QTest::newRow("zero") << QByteArray("WXMESSAGES 0") << true << qint64(0);
    QTest::newRow("negative") << QByteArray("WXMESSAGES -7") << true << qint64(-7);
    // From here on, a missing number, a missing or doubled blank, a trailing blank, a word instead
    // of digits or another spelling of the name all fail.
    QTest::newRow("no number") << QByteArray("WXMESSAGES ") << false << qint64(0);
    QTest::newRow("no blank") << QByteArray("WXMESSAGES") << false << qint64(0);
    QTest::newRow("two blanks") << QByteArray("WXMESSAGES  2") << false << qint64(0);
    QTest::newRow("trailing blank") << QByteArray("WXMESSAGES 2 ") << false << qint64(0);
    QTest::newRow("not a number") << QByteArray("WXMESSAGES two") << false << qint64(0);
    QTest::newRow("lower case name") << QByteArray("wxmessages 2") << false << qint64(0);
    QTest::newRow("other name") << QByteArray("WXMESSAGE 2") << false << qint64(0);
    // lParam is 32 bits: a larger number is no message, not one cut to 1.
    QTest::newRow("highest") << QByteArray("WXMESSAGES 2147483647") << true << qint64(2147483647);
    QTest::newRow("lowest") << QByteArray("WXMESSAGES -2147483648") << true
                            << qint64(-2147483648LL);
    QTest::newRow("2^32 + 1") << QByteArray("WXMESSAGES 4294967297") << false << qint64(0);
    // Cut to 32 bits, this one would read as 2, the restore value, so it must fail just like the
    // row above.
    QTest::newRow("2^32 + 2") << QByteArray("WXMESSAGES 4294967298") << false << qint64(0);
    // 2147483648 is one past the highest value, and -2147483649 on the next row is one below the
    // lowest: the first numbers that fail on each side.
    QTest::newRow("2^31") << QByteArray("WXMESSAGES 2147483648") << false << qint64(0);
    QTest::newRow("below the lowest") << QByteArray("WXMESSAGES -2147483649") << false << qint64(0);
}

// For each valid row the value also goes back the other way: ControlMessageLine must give the same
// bytes plus a closing newline, so the sender's format and the server's parse agree.
void TestControlChannel::messageLine() {
    QFETCH(QByteArray, line);
    QFETCH(bool, valid);
    QFETCH(qint64, lParam);
    const auto parsed = ParseControlMessageLine(line);
    QCOMPARE(parsed.has_value(), valid);
    if (valid) {
        QCOMPARE(*parsed, lParam);
        QCOMPARE(ControlMessageLine(lParam), line + '\n');
    }
}

// Values other than 1 and 2 are still delivered: any value in range reaches the handler, which
// decides what it means.
void TestControlChannel::messagesReachTheHandler_data() {
    QTest::addColumn<qint64>("lParam");
    QTest::newRow("1 quit") << qint64(1);
    QTest::newRow("2 restore") << qint64(2);
    QTest::newRow("0") << qint64(0);
    QTest::newRow("3") << qint64(3);
}

void TestControlChannel::messagesReachTheHandler() {
    QFETCH(qint64, lParam);
    const QString path = NewSocketPath();
    ControlServer server;
    QVERIFY(server.Listen(path, true));
    QList<qint64> received;
    Qt::HANDLE handlerThread = nullptr;
    // The handler records each value and the thread it ran on.
    connect(&server, &ControlServer::ControlMessage, this, [&](qint64 value) {
        received.append(value);
        handlerThread = QThread::currentThreadId();
    });
    bool answered = false;
    RunBesideEventLoop([&] { answered = SendControlMessage(path, lParam); });
    QVERIFY(answered);
    QCOMPARE(received, QList<qint64>{lParam});
    // The handler ran on the test's own thread, not on the worker that sent the message.
    QCOMPARE(handlerThread, QThread::currentThreadId());
}

void TestControlChannel::answerComesAfterHandling() {
    const QString path = NewSocketPath();
    ControlServer server;
    QVERIFY(server.Listen(path, true));
    std::atomic<bool> senderReturned = false;
    // Starts true, so a handler that never runs fails the test as well.
    bool returnedWhileHandling = true;
    connect(&server, &ControlServer::ControlMessage, this, [&](qint64) {
        // The 300 ms sleep gives a sender that answered too early time to return and set
        // senderReturned before the handler reads it.
        QThread::msleep(300);
        returnedWhileHandling = senderReturned;
    });
    bool answered = false;
    RunBesideEventLoop([&] {
        answered = SendControlMessage(path, 2);
        senderReturned = true;
    });
    QVERIFY(answered);
    QVERIFY(!returnedWhileHandling);
}

void TestControlChannel::messageWaitsForItsHandler() {
    // A message that arrives before anything handles it (the player still
    // making its windows) is answered only once it has been handled.
    const QString path = NewSocketPath();
    ControlServer server;
    QVERIFY(server.Listen(path, true));
    std::atomic<bool> answered = false;
    // A plain thread instead of RunBesideEventLoop, so the main thread can check the state while
    // the sender is still waiting.
    std::thread sender([&] { answered = SendControlMessage(path, 2); });
    QTest::qWait(500); // with nothing to handle it, no answer may come: a fixed wait
    QVERIFY(!answered);
    QList<qint64> received;
    // Connecting a handler is what lets the held message be handled and answered.
    connect(&server, &ControlServer::ControlMessage, this, [&](qint64 value) {
        received.append(value);
        // Inside the handler the sender must still be waiting, because the answer comes only after
        // handling.
        QVERIFY(!answered);
    });
    QVERIFY(received.isEmpty()); // handled from the event loop, not while connecting
    // QTRY keeps the event loop running, and that is where the held message gets handled and
    // answered.
    QTRY_VERIFY_WITH_TIMEOUT(answered, bound::kRequestMs);
    sender.join();
    QCOMPARE(received, QList<qint64>{2});
}

void TestControlChannel::senderGivesUpAfterFiveSeconds() {
    // A server that takes the connection and never answers.
    const QString path = NewSocketPath();
    // QLocalServer listens, so the sender's connection succeeds, but nothing ever reads from it or
    // answers.
    QLocalServer mute;
    QVERIFY(mute.listen(path));
    // Starts true, so the check below passes only if the sender really returned false.
    bool answered = true;
    QElapsedTimer clock;
    clock.start();
    RunBesideEventLoop([&] { answered = SendControlMessage(path, 2); });
    const qint64 elapsed = clock.elapsed();
    QVERIFY(!answered);
    // The sender's limit is about five seconds; 4900 to 7000 ms leaves room for scheduling.
    QVERIFY2(elapsed >= 4900 && elapsed < 7000, QByteArray::number(elapsed).constData());
}

void TestControlChannel::senderWithoutServerReturnsAtOnce() {
    QElapsedTimer clock;
    clock.start();
    // Nothing listens at a fresh path, and a null QString names no socket; both calls must fail
    // without waiting.
    QVERIFY(!SendControlMessage(NewSocketPath(), 2));
    QVERIFY(!SendControlMessage(QString(), 2));
    QVERIFY(clock.elapsed() < 1000);
}

void TestControlChannel::malformedLineIsNotHandled_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("other message") << QByteArray("HELLO 2\n");
    // 4096 bytes with no newline: the server must close on length alone, without ever seeing a
    // line end.
    QTest::newRow("overlong line") << QByteArray(4096, 'W');
    // A line end does come, but only after the number 2 followed by 100 zeros, 113 bytes in all,
    // far past 32 bits.
    QTest::newRow("overlong with end") << QByteArray("WXMESSAGES 2") + QByteArray(100, '0') + '\n';
}

void TestControlChannel::malformedLineIsNotHandled() {
    QFETCH(QByteArray, bytes);
    const QString path = NewSocketPath();
    ControlServer server;
    QVERIFY(server.Listen(path, true));
    QSignalSpy handled(&server, &ControlServer::ControlMessage);
    QByteArray answer;
    bool closed = false;
    QElapsedTimer clock;
    clock.start();
    // A raw client stands in for SendControlMessage, so the test sees exactly what the server
    // sends back and whether it hangs up.
    RunBesideEventLoop([&] {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(bound::kRequestMs))
            return;
        socket.write(bytes);
        socket.waitForBytesWritten(bound::kRequestMs);
        // Reads until the server closes or stays silent for the bound; either way the loop ends.
        while (socket.waitForReadyRead(bound::kRequestMs))
            answer += socket.readAll();
        closed = socket.state() == QLocalSocket::UnconnectedState;
    });
    QVERIFY(closed);
    // Closed for the line, not for an idle connection (after five seconds).
    QVERIFY(clock.elapsed() < 3000);
    // Not a single byte comes back for a refused line.
    QCOMPARE(answer, QByteArray());
    QCOMPARE(handled.count(), 0);
}

void TestControlChannel::peerCheck() {
    int pair[2];
    QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0);
    // Both ends of a socketpair belong to this process, so the peer's user is the effective uid.
    UniqueFd a(pair[0]), b(pair[1]);
    QVERIFY(PeerIsUser(a.get(), ::geteuid()));
    // One more than the effective uid must not match.
    QVERIFY(!PeerIsUser(a.get(), ::geteuid() + 1));
    int pipeFds[2];
    QVERIFY(::pipe(pipeFds) == 0);
    UniqueFd r(pipeFds[0]), w(pipeFds[1]);
    // A pipe is no socket, so it must be refused even for the right uid.
    QVERIFY(!PeerIsUser(r.get(), ::geteuid()));
}

void TestControlChannel::socketIsForTheUserOnly() {
    const QString path = NewSocketPath();
    ControlServer server;
    QVERIFY(server.Listen(path, true));
    const mode_t mode = ModeOf(path);
    QVERIFY(S_ISSOCK(mode));
    // Masking with 077 keeps the group and other bits, which must all be clear.
    QCOMPARE(mode & 077, mode_t(0));
}

void TestControlChannel::staleSocketOnlyRemovedByLockHolder() {
    // A socket file that a dead player left behind.
    const QString path = NewSocketPath();
    {
        // Binding creates the socket file; closing fd at the end of the scope leaves the file
        // behind with nothing listening.
        UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // qstrncpy stops at the size of sun_path and always ends the copy with a zero byte.
        qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
        QVERIFY(::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    }
    QVERIFY(S_ISSOCK(ModeOf(path)));
    ControlServer unguarded;
    // Listen with false is a listener without the lock: it must fail and leave the old socket file
    // alone.
    QVERIFY(!unguarded.Listen(path, false));
    ControlServer holder;
    QVERIFY(holder.Listen(path, true));
    // An empty handler is connected because a message is answered only after it is handled;
    // without one, the sender would wait out its time limit.
    connect(&holder, &ControlServer::ControlMessage, this, [](qint64) {});
    bool answered = false;
    RunBesideEventLoop([&] { answered = SendControlMessage(path, 0); });
    QVERIFY(answered);
}

// Rows say what is planted at the socket path before listening, and whether the lock holder may
// take the name over.
void TestControlChannel::plantedSocketPath_data() {
    QTest::addColumn<QString>("planted");
    QTest::addColumn<bool>("takenOver");
    QTest::newRow("an empty folder") << "folder" << true;
    QTest::newRow("a link") << "link" << true;
    QTest::newRow("a folder with something in it") << "full folder" << false;
    QTest::newRow("another user's file") << "foreign file" << false;
}

void TestControlChannel::plantedSocketPath() {
    // The lock holder takes the name over when what stands there is this
    // user's to remove; anything else is reported, and left as it is.
    QFETCH(QString, planted);
    QFETCH(bool, takenOver);
    const QString path = NewSocketPath();
    const QByteArray native = QFile::encodeName(path);
    const QString target = path + QStringLiteral(".target");
    // "folder" and "full folder" both start as a folder; the full one then gets an entry inside
    // it.
    if (planted.endsWith(QLatin1String("folder")))
        QVERIFY(QDir().mkpath(path));
    if (planted == "full folder")
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    // "foreign file" starts as this user's plain file and is given to another user id below.
    if (planted.endsWith(QLatin1String("file"))) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (planted == "foreign file") {
        if (::geteuid() != 0)
            QSKIP("handing a file to another user needs root");
        QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
    }
    // The link points at a real file, so the check after the takeover can see that the target
    // survived.
    if (planted == "link") {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(::symlink(QFile::encodeName(target).constData(), native.constData()), 0);
    }
    // Recorded to prove that each failed listen leaves the path exactly as it was.
    const mode_t before = ModeOf(path);

    // Without the lock nothing is touched.
    ControlServer unguarded;
    QString why;
    QVERIFY(!unguarded.Listen(path, false, &why));
    QVERIFY(why.contains(path));
    QCOMPARE(ModeOf(path), before);

    ControlServer holder;
    why.clear();
    // With the lock, the result must match the row: taken over for an empty folder or a link,
    // refused otherwise.
    QCOMPARE(holder.Listen(path, true, &why), takenOver);
    if (!takenOver) {
        QVERIFY2(why.contains(path), qPrintable(why));
        QCOMPARE(ModeOf(path), before);
        return;
    }
    QVERIFY(S_ISSOCK(ModeOf(path)));
    if (planted == "link")
        QVERIFY(QFileInfo::exists(target)); // the link went, not what it led to
    connect(&holder, &ControlServer::ControlMessage, this, [](qint64) {});
    bool answered = false;
    RunBesideEventLoop([&] { answered = SendControlMessage(path, 0); });
    QVERIFY(answered);
}

// first lives in a unique_ptr so it can be destroyed halfway through, which must release the lock
// for third.
void TestControlChannel::lockIsExclusive() {
    QTemporaryDir folder;
    auto first = std::make_unique<SingleInstance>(folder.path());
    QCOMPARE(first->Acquire(), SingleInstance::State::First);
    QVERIFY(first->HoldsLock());
    // The socket sits in the guarded folder under the name WAVELUX.
    QCOMPARE(first->SocketPath(), folder.filePath(QStringLiteral("WAVELUX")));
    SingleInstance second(folder.path());
    QCOMPARE(second.Acquire(), SingleInstance::State::AnotherRuns);
    QVERIFY(!second.HoldsLock());
    first.reset();
    SingleInstance third(folder.path());
    QCOMPARE(third.Acquire(), SingleInstance::State::First);
}

// A null folder and a folder that does not exist both give Unguarded rather than an error; the
// null one also reports no socket path.
void TestControlChannel::lockWithoutFolder() {
    SingleInstance none{QString()};
    QCOMPARE(none.Acquire(), SingleInstance::State::Unguarded);
    QCOMPARE(none.SocketPath(), QString());
    SingleInstance missing(dir_.filePath(QStringLiteral("no/such/folder")));
    QCOMPARE(missing.Acquire(), SingleInstance::State::Unguarded);
}

// Rows prepare what stands at wavelux-<euid> before PrivateUserFolder runs; only a missing name or
// an existing 0700 folder of this user is accepted.
void TestControlChannel::privateUserFolder_data() {
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("created") << QStringLiteral("none") << true;
    QTest::newRow("existing 0700") << QStringLiteral("dir0700") << true;
    QTest::newRow("open to the group") << QStringLiteral("dir0750") << false;
    QTest::newRow("open to all") << QStringLiteral("dir0777") << false;
    QTest::newRow("a symbolic link") << QStringLiteral("symlink") << false;
    QTest::newRow("a file") << QStringLiteral("file") << false;
    QTest::newRow("owned by another user") << QStringLiteral("foreign") << false;
}

void TestControlChannel::privateUserFolder() {
    QFETCH(QString, prepare);
    QFETCH(bool, accepted);
    QTemporaryDir base;
    const QString path = base.filePath(QStringLiteral("wavelux-%1").arg(::geteuid()));
    const QByteArray native = QFile::encodeName(path);
    if (prepare.startsWith(QLatin1String("dir"))) {
        // mkdir's mode is reduced by the umask, so chmod sets the exact mode; the part of the row
        // name after "dir" is read in base 8, for example 0750 from "dir0750".
        QVERIFY(::mkdir(native.constData(), 0700) == 0);
        QVERIFY(::chmod(native.constData(), prepare.mid(3).toUInt(nullptr, 8)) == 0);
    } else if (prepare == QLatin1String("symlink")) {
        const QByteArray target = QFile::encodeName(base.filePath(QStringLiteral("real")));
        QVERIFY(::mkdir(target.constData(), 0700) == 0);
        QVERIFY(::symlink(target.constData(), native.constData()) == 0);
    } else if (prepare == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (prepare == QLatin1String("foreign")) {
        if (::geteuid() != 0)
            QSKIP("handing a folder to another user needs root");
        QVERIFY(::mkdir(native.constData(), 0700) == 0);
        QVERIFY(::chown(native.constData(), 65534, 65534) == 0);
    }
    // An accepted folder comes back as its path, and a refused one as a null QString.
    QCOMPARE(PrivateUserFolder(base.path()), accepted ? path : QString());
    if (accepted)
        QCOMPARE(ModeOf(path) & 07777, mode_t(0700));
}

void TestControlChannel::runtimeFolderFromEnvironment() {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", dir_.path().toUtf8());
    QCOMPARE(RuntimeFolder(), dir_.path());
    qunsetenv("XDG_RUNTIME_DIR");
    // Without the variable, the name falls back to a folder for this uid under /tmp.
    QCOMPARE(RuntimeFolder(), QStringLiteral("/tmp/wavelux-%1").arg(::geteuid()));
    if (!saved.isEmpty())
        qputenv("XDG_RUNTIME_DIR", saved);
}

void TestControlChannel::fallbackRuntimeFolder_data() {
    QTest::addColumn<QString>("shared"); // what stands at the shared name
    QTest::addColumn<QString>("chosen"); // "cache" or "" (none)
    QTest::newRow("shared name another user's") << "foreign"
                                                << "cache";
    QTest::newRow("shared name open to all") << "dir0777"
                                             << "cache";
    QTest::newRow("shared name a file") << "file"
                                        << "cache";
    QTest::newRow("shared name a link") << "symlink"
                                        << "cache";
    // This row also gives the cache name to another user, so no folder is left to choose and the
    // result is a null QString.
    QTest::newRow("both names taken") << "both foreign"
                                      << "";
}

void TestControlChannel::fallbackRuntimeFolder() {
    // Without XDG_RUNTIME_DIR, where the shared name is not the user's alone:
    // one in the user's cache, the same on every start.
    QFETCH(QString, shared);
    QFETCH(QString, chosen);
    QTemporaryDir base;
    // Both bases lie inside the temporary folder, so the test touches nothing outside it.
    const QString sharedBase = base.filePath(QStringLiteral("tmp"));
    const QString cacheBase = base.filePath(QStringLiteral("home/.cache"));
    QVERIFY(QDir().mkpath(sharedBase));
    const QString name = QStringLiteral("/wavelux-%1").arg(::geteuid());
    const QByteArray native = QFile::encodeName(sharedBase + name);
    if (shared.startsWith(QLatin1String("dir"))) {
        QVERIFY(::mkdir(native.constData(), 0700) == 0);
        QVERIFY(::chmod(native.constData(), shared.mid(3).toUInt(nullptr, 8)) == 0);
    } else if (shared == "file") {
        QFile file(sharedBase + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (shared == "symlink") {
        // The link's target is a private 0700 folder, so the only thing wrong with the shared name
        // is that it is a link.
        QVERIFY(QDir().mkpath(base.filePath(QStringLiteral("real"))));
        QVERIFY(::chmod(QFile::encodeName(base.filePath(QStringLiteral("real"))).constData(),
                        0700) == 0);
        QVERIFY(::symlink(QFile::encodeName(base.filePath(QStringLiteral("real"))).constData(),
                          native.constData()) == 0);
    } else if (shared.endsWith(QLatin1String("foreign"))) {
        if (::geteuid() != 0)
            QSKIP("handing a folder to another user needs root");
        QVERIFY(::mkdir(native.constData(), 0700) == 0);
        QVERIFY(::chown(native.constData(), 65534, 65534) == 0);
        if (shared == "both foreign") {
            const QByteArray cached = QFile::encodeName(cacheBase + name);
            QVERIFY(QDir().mkpath(cacheBase));
            QVERIFY(::mkdir(cached.constData(), 0700) == 0);
            QVERIFY(::chown(cached.constData(), 65534, 65534) == 0);
        }
    }
    const QString expected = chosen == "cache" ? cacheBase + name : QString();
    // Called twice: the second call must accept the folder the first call created and return the
    // same path.
    QCOMPARE(FallbackRuntimeFolder(sharedBase, cacheBase), expected);
    QCOMPARE(FallbackRuntimeFolder(sharedBase, cacheBase), expected);
    if (!expected.isEmpty()) {
        QVERIFY(S_ISDIR(ModeOf(expected)));
        QCOMPARE(ModeOf(expected) & 07777, mode_t(0700));
        // Two players there find each other through the lock.
        SingleInstance first(expected);
        QCOMPARE(first.Acquire(), SingleInstance::State::First);
        // second asks FallbackRuntimeFolder again instead of reusing expected, so the lock is
        // found through the same choice a second player would make.
        SingleInstance second(FallbackRuntimeFolder(sharedBase, cacheBase));
        QCOMPARE(second.Acquire(), SingleInstance::State::AnotherRuns);
    }
}

QTEST_GUILESS_MAIN(TestControlChannel)
#include "test_control_channel.moc"
