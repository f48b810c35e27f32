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

namespace {

// Runs `work` on another thread while the main thread keeps handling events.
template <class Work> void RunBesideEventLoop(Work work) {
    std::atomic<bool> done = false;
    std::thread worker([&] {
        work();
        done = true;
    });
    while (!done)
        QTest::qWait(5);
    worker.join();
}

mode_t ModeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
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
    void lockIsExclusive();
    void lockWithoutFolder();
    void privateUserFolder_data();
    void privateUserFolder();
    void runtimeFolderFromEnvironment();

private:
    QTemporaryDir dir_;
    int serial_ = 0;
    QString NewSocketPath() { return dir_.filePath(QStringLiteral("s%1").arg(++serial_)); }
};

void TestControlChannel::messageLine_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("lParam");
    QTest::newRow("quit") << QByteArray("WXMESSAGES 1") << true << qint64(1);
    QTest::newRow("restore") << QByteArray("WXMESSAGES 2") << true << qint64(2);
    QTest::newRow("zero") << QByteArray("WXMESSAGES 0") << true << qint64(0);
    QTest::newRow("negative") << QByteArray("WXMESSAGES -7") << true << qint64(-7);
    QTest::newRow("no number") << QByteArray("WXMESSAGES ") << false << qint64(0);
    QTest::newRow("no blank") << QByteArray("WXMESSAGES") << false << qint64(0);
    QTest::newRow("two blanks") << QByteArray("WXMESSAGES  2") << false << qint64(0);
    QTest::newRow("trailing blank") << QByteArray("WXMESSAGES 2 ") << false << qint64(0);
    QTest::newRow("not a number") << QByteArray("WXMESSAGES two") << false << qint64(0);
    QTest::newRow("lower case name") << QByteArray("wxmessages 2") << false << qint64(0);
    QTest::newRow("other name") << QByteArray("WXMESSAGE 2") << false << qint64(0);
}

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
    connect(&server, &ControlServer::ControlMessage, this, [&](qint64 value) {
        received.append(value);
        handlerThread = QThread::currentThreadId();
    });
    bool answered = false;
    RunBesideEventLoop([&] { answered = SendControlMessage(path, lParam); });
    QVERIFY(answered);
    QCOMPARE(received, QList<qint64>{lParam});
    QCOMPARE(handlerThread, QThread::currentThreadId());
}

void TestControlChannel::answerComesAfterHandling() {
    const QString path = NewSocketPath();
    ControlServer server;
    QVERIFY(server.Listen(path, true));
    std::atomic<bool> senderReturned = false;
    bool returnedWhileHandling = true;
    connect(&server, &ControlServer::ControlMessage, this, [&](qint64) {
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
    std::thread sender([&] { answered = SendControlMessage(path, 2); });
    QTest::qWait(500);
    QVERIFY(!answered);
    QList<qint64> received;
    connect(&server, &ControlServer::ControlMessage, this, [&](qint64 value) {
        received.append(value);
        QVERIFY(!answered);
    });
    QVERIFY(received.isEmpty()); // handled from the event loop, not while connecting
    QTRY_VERIFY(answered);
    sender.join();
    QCOMPARE(received, QList<qint64>{2});
}

void TestControlChannel::senderGivesUpAfterFiveSeconds() {
    // A server that takes the connection and never answers.
    const QString path = NewSocketPath();
    QLocalServer mute;
    QVERIFY(mute.listen(path));
    bool answered = true;
    QElapsedTimer clock;
    clock.start();
    RunBesideEventLoop([&] { answered = SendControlMessage(path, 2); });
    const qint64 elapsed = clock.elapsed();
    QVERIFY(!answered);
    QVERIFY2(elapsed >= 4900 && elapsed < 7000, QByteArray::number(elapsed).constData());
}

void TestControlChannel::senderWithoutServerReturnsAtOnce() {
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!SendControlMessage(NewSocketPath(), 2));
    QVERIFY(!SendControlMessage(QString(), 2));
    QVERIFY(clock.elapsed() < 1000);
}

void TestControlChannel::malformedLineIsNotHandled_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("other message") << QByteArray("HELLO 2\n");
    QTest::newRow("overlong line") << QByteArray(4096, 'W');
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
    RunBesideEventLoop([&] {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(2000))
            return;
        socket.write(bytes);
        socket.waitForBytesWritten(2000);
        while (socket.waitForReadyRead(3000))
            answer += socket.readAll();
        closed = socket.state() == QLocalSocket::UnconnectedState;
    });
    QVERIFY(closed);
    QVERIFY(clock.elapsed() < 3000);
    QCOMPARE(answer, QByteArray());
    QCOMPARE(handled.count(), 0);
}

void TestControlChannel::peerCheck() {
    int pair[2];
    QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0);
    UniqueFd a(pair[0]), b(pair[1]);
    QVERIFY(PeerIsUser(a.get(), ::geteuid()));
    QVERIFY(!PeerIsUser(a.get(), ::geteuid() + 1));
    int pipeFds[2];
    QVERIFY(::pipe(pipeFds) == 0);
    UniqueFd r(pipeFds[0]), w(pipeFds[1]);
    QVERIFY(!PeerIsUser(r.get(), ::geteuid()));
}

void TestControlChannel::socketIsForTheUserOnly() {
    const QString path = NewSocketPath();
    ControlServer server;
    QVERIFY(server.Listen(path, true));
    const mode_t mode = ModeOf(path);
    QVERIFY(S_ISSOCK(mode));
    QCOMPARE(mode & 077, mode_t(0));
}

void TestControlChannel::staleSocketOnlyRemovedByLockHolder() {
    // A socket file that a dead player left behind.
    const QString path = NewSocketPath();
    {
        UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
        QVERIFY(::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    }
    QVERIFY(S_ISSOCK(ModeOf(path)));
    ControlServer unguarded;
    QVERIFY(!unguarded.Listen(path, false));
    ControlServer holder;
    QVERIFY(holder.Listen(path, true));
    connect(&holder, &ControlServer::ControlMessage, this, [](qint64) {});
    bool answered = false;
    RunBesideEventLoop([&] { answered = SendControlMessage(path, 0); });
    QVERIFY(answered);
}

void TestControlChannel::lockIsExclusive() {
    QTemporaryDir folder;
    auto first = std::make_unique<SingleInstance>(folder.path());
    QCOMPARE(first->Acquire(), SingleInstance::State::First);
    QVERIFY(first->HoldsLock());
    QCOMPARE(first->SocketPath(), folder.filePath(QStringLiteral("WAVELUX")));
    SingleInstance second(folder.path());
    QCOMPARE(second.Acquire(), SingleInstance::State::AnotherRuns);
    QVERIFY(!second.HoldsLock());
    first.reset();
    SingleInstance third(folder.path());
    QCOMPARE(third.Acquire(), SingleInstance::State::First);
}

void TestControlChannel::lockWithoutFolder() {
    SingleInstance none{QString()};
    QCOMPARE(none.Acquire(), SingleInstance::State::Unguarded);
    QCOMPARE(none.SocketPath(), QString());
    SingleInstance missing(dir_.filePath(QStringLiteral("no/such/folder")));
    QCOMPARE(missing.Acquire(), SingleInstance::State::Unguarded);
}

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
    QCOMPARE(PrivateUserFolder(base.path()), accepted ? path : QString());
    if (accepted)
        QCOMPARE(ModeOf(path) & 07777, mode_t(0700));
}

void TestControlChannel::runtimeFolderFromEnvironment() {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", dir_.path().toUtf8());
    QCOMPARE(RuntimeFolder(), dir_.path());
    qunsetenv("XDG_RUNTIME_DIR");
    QCOMPARE(RuntimeFolder(), QStringLiteral("/tmp/wavelux-%1").arg(::geteuid()));
    if (!saved.isEmpty())
        qputenv("XDG_RUNTIME_DIR", saved);
}

QTEST_GUILESS_MAIN(TestControlChannel)
#include "test_control_channel.moc"
