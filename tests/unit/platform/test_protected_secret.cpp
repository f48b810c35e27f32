/*
 * Tests ProtectedSecret, which seals a secret with a key kept either in a key file or in the
 * Secret Service reached through QtKeychain. File-only tests check the sealed layout (24 bytes,
 * then 16, then the text) and that any changed or cut data is refused with ProtectedSecretError.
 * They also check how a loose, foreign or broken key file is handled. Secret Service tests run
 * only when a session bus is set, and delete their entry afterwards. One test starts this program
 * again as a child with an unreachable bus, to check the fallback to the key file.
 */
#include "WaitBounds.h"
#include "platform/ProtectedSecret.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <qt6keychain/keychain.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace wavelux;

namespace {

// Options that leave out the Secret Service, so the key lives only in keyFile.
ProtectedSecret::Options FileOnly(const QString& keyFile) {
    ProtectedSecret::Options options;
    options.useSecretService = false;
    options.keyFilePath = keyFile;
    return options;
}

// Returns only the permission bits, or 0 when stat fails, so a missing file never matches 0600.
mode_t ModeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Deletes the test's entry from the Secret Service again.
void DeleteServiceEntry(const QString& service) {
    // Removes the entry under proxy-password-key for the given service; the local event loop
    // blocks until the job reports finished.
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setKey(QStringLiteral("proxy-password-key"));
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job->start();
    loop.exec();
}

} // namespace

// Skips a test when no session bus address is set.
#define REQUIRE_SESSION_BUS()                                                                      \
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))                                   \
    QSKIP("needs the session bus with the Secret Service of scripts/test")

class TestProtectedSecret : public QObject {
    Q_OBJECT

private slots:
    void keyFileRoundTrip();
    void damagedDataDoesNotOpen_data();
    void damagedDataDoesNotOpen();
    void looseKeyFileIsTightened();
    void foreignKeyFileIsNotTrusted();
    void brokenKeyFileIsReplaced();
    void secretServiceKeepsTheKey();
    void existingKeyFileIsUsedBesideSecretService();
    void noSecretServiceFallsBackToKeyFile();

private:
    QTemporaryDir dir_;
    int serial_ = 0;
    // Each key path lies in its own new folder k<n>, so the first Protect also has to create that
    // folder.
    QString NewKeyPath() { return dir_.filePath(QStringLiteral("k%1/wavelux.key").arg(++serial_)); }
    // The process id and the serial keep the service names of different runs and tests apart;
    // serial_ is shared with NewKeyPath, so the numbers are not consecutive.
    QString NewService() {
        return QStringLiteral("WaveluxTest-%1-%2")
            .arg(QCoreApplication::applicationPid())
            .arg(++serial_);
    }
};

void TestProtectedSecret::keyFileRoundTrip() {
    const QString keyFile = NewKeyPath();
    ProtectedSecret secret(FileOnly(keyFile));
    const QByteArray sealed = secret.Protect("proxy pass");
    // 50 bytes: a 24-byte part, a 16-byte part and the 10 bytes of "proxy pass"; the rows of
    // damagedDataDoesNotOpen rely on this layout.
    QCOMPARE(sealed.size(), 24 + 16 + 10);
    QCOMPARE(QFileInfo(keyFile).size(), 32);
    QCOMPARE(ModeOf(keyFile), mode_t(0600));
    QCOMPARE(secret.Unprotect(sealed), QByteArray("proxy pass"));
    // Another run of the program reads the same key back.
    ProtectedSecret later(FileOnly(keyFile));
    QCOMPARE(later.Unprotect(sealed), QByteArray("proxy pass"));
    // An empty secret also survives the round trip.
    QCOMPARE(later.Unprotect(later.Protect(QByteArray())), QByteArray());
    // No stray temporary files beside the key.
    QCOMPARE(QDir(QFileInfo(keyFile).path()).entryList(QDir::Files).size(), 1);
}

// flipAt is the byte whose lowest bit is flipped, and keep is the length to cut to; -1 skips
// either step. Index 3 lies in the first 24 bytes, 30 in the next 16 and 41 in the text; 45 drops
// five text bytes, and 39 is one short of the 40 bytes before the text.
void TestProtectedSecret::damagedDataDoesNotOpen_data() {
    QTest::addColumn<int>("flipAt");
    QTest::addColumn<int>("keep");
    QTest::newRow("nonce changed") << 3 << -1;
    QTest::newRow("tag changed") << 30 << -1;
    QTest::newRow("text changed") << 41 << -1;
    QTest::newRow("cut short") << -1 << 45;
    QTest::newRow("shorter than nonce and tag") << -1 << 39;
    QTest::newRow("empty") << -1 << 0;
}

void TestProtectedSecret::damagedDataDoesNotOpen() {
    QFETCH(int, flipAt);
    QFETCH(int, keep);
    ProtectedSecret secret(FileOnly(NewKeyPath()));
    QByteArray sealed = secret.Protect("proxy pass");
    if (flipAt >= 0)
        sealed[flipAt] = char(sealed[flipAt] ^ 0x01);
    if (keep >= 0)
        sealed.truncate(keep);
    QVERIFY_THROWS_EXCEPTION(ProtectedSecretError, secret.Unprotect(sealed));
}

void TestProtectedSecret::looseKeyFileIsTightened() {
    const QString keyFile = NewKeyPath();
    const QByteArray sealed = ProtectedSecret(FileOnly(keyFile)).Protect("pw");
    // 0644 opens the key to other users; reading it must still work and must bring the mode back
    // to 0600.
    QVERIFY(::chmod(QFile::encodeName(keyFile).constData(), 0644) == 0);
    QCOMPARE(ProtectedSecret(FileOnly(keyFile)).Unprotect(sealed), QByteArray("pw"));
    QCOMPARE(ModeOf(keyFile), mode_t(0600));
}

void TestProtectedSecret::foreignKeyFileIsNotTrusted() {
    if (::geteuid() != 0)
        QSKIP("handing a file to another user needs root");
    const QString keyFile = NewKeyPath();
    const QByteArray sealed = ProtectedSecret(FileOnly(keyFile)).Protect("pw");
    QVERIFY(::chown(QFile::encodeName(keyFile).constData(), 65534, 65534) == 0);
    ProtectedSecret secret(FileOnly(keyFile));
    // A key file with another owner must not be used, so the old data cannot be opened.
    QVERIFY_THROWS_EXCEPTION(ProtectedSecretError, secret.Unprotect(sealed));
    // A new key of our own takes its place.
    const QByteArray fresh = secret.Protect("new");
    QCOMPARE(QFileInfo(keyFile).ownerId(), ::geteuid());
    QCOMPARE(ProtectedSecret(FileOnly(keyFile)).Unprotect(fresh), QByteArray("new"));
}

void TestProtectedSecret::brokenKeyFileIsReplaced() {
    const QString keyFile = NewKeyPath();
    // A 5-byte file at the key path is no usable key.
    QVERIFY(QDir().mkpath(QFileInfo(keyFile).path()));
    QFile broken(keyFile);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("short");
    broken.close();
    ProtectedSecret secret(FileOnly(keyFile));
    const QByteArray sealed = secret.Protect("pw");
    // The broken file has been replaced by a full 32-byte key.
    QCOMPARE(QFileInfo(keyFile).size(), 32);
    QCOMPARE(ProtectedSecret(FileOnly(keyFile)).Unprotect(sealed), QByteArray("pw"));
}

void TestProtectedSecret::secretServiceKeepsTheKey() {
    REQUIRE_SESSION_BUS();
    ProtectedSecret::Options options;
    options.service = NewService();
    options.keyFilePath = NewKeyPath();
    // The default choice of key store is used here, with a service name of the test's own.
    const QByteArray sealed = ProtectedSecret(options).Protect("pw");
    QVERIFY2(!QFile::exists(options.keyFilePath), "the key went to a file beside a Secret Service");
    QCOMPARE(ProtectedSecret(options).Unprotect(sealed), QByteArray("pw"));
    // Without the Secret Service the key is not to be had.
    ProtectedSecret withoutService(FileOnly(options.keyFilePath));
    // A file-only instance has no key file to read, so data sealed with the service's key must not
    // open.
    QVERIFY_THROWS_EXCEPTION(ProtectedSecretError, withoutService.Unprotect(sealed));
    DeleteServiceEntry(options.service);
}

void TestProtectedSecret::existingKeyFileIsUsedBesideSecretService() {
    REQUIRE_SESSION_BUS();
    // The key went to a file once, when no Secret Service answered.
    const QString keyFile = NewKeyPath();
    // Sealed with the Secret Service left out, which leaves the key in keyFile.
    const QByteArray old = ProtectedSecret(FileOnly(keyFile)).Protect("old");
    ProtectedSecret::Options options;
    options.service = NewService();
    options.keyFilePath = keyFile;
    ProtectedSecret secret(options);
    QCOMPARE(secret.Unprotect(old), QByteArray("old"));
    // New data is sealed with that same key, not with a second one.
    const QByteArray fresh = secret.Protect("new");
    // A file-only instance opens the new data, which shows that the file's key sealed it.
    QCOMPARE(ProtectedSecret(FileOnly(keyFile)).Unprotect(fresh), QByteArray("new"));
    DeleteServiceEntry(options.service);
}

void TestProtectedSecret::noSecretServiceFallsBackToKeyFile() {
    // A second program without any session bus stands for "no answer".
    if (qEnvironmentVariable("WAVELUX_TEST_CHILD") == QLatin1String("1"))
        QSKIP("child run");
    const QString keyFile = NewKeyPath();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A bus address at a path that does not exist leaves the child without a reachable session
    // bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=/nonexistent/bus"));
    env.insert(QStringLiteral("WAVELUX_TEST_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("WAVELUX_TEST_KEYFILE"), keyFile);
    child.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    // The child is this same test program, told by its argument to run ProtectInChild.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("protectInChild")});
    QVERIFY(child.waitForFinished(wavelux::test::bound::kProcessMs));
    QCOMPARE(child.exitCode(), 0);
    // The whole child run, fallback included, must take under 10 seconds.
    QVERIFY2(clock.elapsed() < 10000, "the fallback took too long");
    // The child prints the sealed bytes as hex on one line.
    const QByteArray sealed = QByteArray::fromHex(child.readAllStandardOutput().trimmed());
    QCOMPARE(QFileInfo(keyFile).size(), 32);
    // The parent opens them with the key file the child wrote.
    QCOMPARE(ProtectedSecret(FileOnly(keyFile)).Unprotect(sealed), QByteArray("pw"));
}

// Run by noSecretServiceFallsBackToKeyFile in a child process: protects with the
// automatic choice of key store and prints the sealed data.
static int ProtectInChild() {
    ProtectedSecret::Options options;
    options.keyFilePath = qEnvironmentVariable("WAVELUX_TEST_KEYFILE");
    // A service name is set, but with the bus unreachable the key has to go to the file.
    options.service = QStringLiteral("WaveluxTestNoBus");
    try {
        ProtectedSecret secret(options);
        QTextStream(stdout) << secret.Protect("pw").toHex() << '\n';
        return 0;
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << '\n';
        return 1;
    }
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // With exactly the one argument protectInChild, the program acts as the child and runs no
    // tests.
    if (argc == 2 && qstrcmp(argv[1], "protectInChild") == 0)
        return ProtectInChild();
    TestProtectedSecret test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_protected_secret.moc"
