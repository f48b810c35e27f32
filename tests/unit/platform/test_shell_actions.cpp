/*
 * Tests for the shell-facing actions: opening web addresses and folders through a recording
 * opener, and running the shutdown command as a process. The address test is table-driven. Each
 * row of the `_data` slot gives an address and whether it may open, and the test checks both the
 * return value and the URLs the opener captured. The shutdown tests pass a command vector to
 * ProcessSystemActions and check that an argument full of shell signs becomes a single file name,
 * and that an empty command or a missing program makes Shutdown return false.
 */
#include "WaitBounds.h"
#include "platform/SystemActions.h"
#include "platform/UrlOpener.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace wavelux;

class TestShellActions : public QObject {
    Q_OBJECT

private slots:
    void onlyWebAddressesOpen_data();
    void onlyWebAddressesOpen();
    void foldersOpenAsLocalFiles();
    void shutdownRunsTheCommandWithoutShell();
    void emptyShutdownCommandDoesNothing();
    void missingProgramIsReported();
};

void TestShellActions::onlyWebAddressesOpen_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("http") << QStringLiteral("http://radio.example/page?a=1&b=2") << true;
    QTest::newRow("https") << QStringLiteral("https://radio.example/") << true;
    QTest::newRow("upper-case scheme") << QStringLiteral("HTTPS://radio.example/") << true;
    QTest::newRow("surrounding blanks") << QStringLiteral("  https://radio.example/ ") << true;
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
    QTest::newRow("program scheme") << QStringLiteral("steam://run/1") << false;
    QTest::newRow("no scheme") << QStringLiteral("radio.example/page") << false;
    QTest::newRow("local path") << QStringLiteral("/usr/bin/xterm") << false;
    QTest::newRow("no host") << QStringLiteral("http:///path") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("broken") << QStringLiteral("http://exa mple.com/") << false;
}

void TestShellActions::onlyWebAddressesOpen() {
    QFETCH(QString, address);
    QFETCH(bool, opened);
    RecordingUrlOpener opener;
    // The recorded count ties the return value to the side effect: a refused address must never
    // reach the opener at all.
    QCOMPARE(opener.OpenWebAddress(address), opened);
    QCOMPARE(opener.opened.size(), opened ? 1 : 0);
    // The captured URL is compared with the trimmed input, so the row with surrounding blanks
    // expects them dropped before parsing.
    if (opened)
        QCOMPARE(opener.opened.first(), QUrl(address.trimmed()));
}

void TestShellActions::foldersOpenAsLocalFiles() {
    RecordingUrlOpener opener;
    // The path holds '#' and '?', which in URL text would start a fragment and a query;
    // toLocalFile must give it back whole, so the path has to become a file URL rather than be
    // parsed as text.
    QVERIFY(opener.OpenFolder(QStringLiteral("/home/u/Music/a #1?/")));
    QCOMPARE(opener.opened.size(), 1);
    QCOMPARE(opener.opened.first().scheme(), QStringLiteral("file"));
    QCOMPARE(opener.opened.first().toLocalFile(), QStringLiteral("/home/u/Music/a #1?/"));
    QVERIFY(!opener.OpenFolder(QString()));
}

void TestShellActions::shutdownRunsTheCommandWithoutShell() {
    // A name full of shell signs arrives as one argument.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a b;touch pwned"));
    ProcessSystemActions actions({QStringLiteral("touch"), target});
    QVERIFY(actions.Shutdown());
    // Polls until the file appears, up to kProcessMs, so the check does not depend on when the
    // started process finishes.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(target), wavelux::test::bound::kProcessMs);
    // Relative name, checked in the working directory: a shell splitting on ';' would have created
    // it there.
    QVERIFY(!QFile::exists(QStringLiteral("pwned")));
    // Exactly one file: the name with a blank and a semicolon was neither split into "a" and
    // "b;touch" nor run as two commands.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void TestShellActions::emptyShutdownCommandDoesNothing() {
    // Braces, because `actions(QStringList())` would declare a function rather than an object.
    ProcessSystemActions actions{QStringList()};
    QVERIFY(!actions.Shutdown());
}

void TestShellActions::missingProgramIsReported() {
    // A program that cannot be started must make Shutdown return false, not true.
    ProcessSystemActions actions({QStringLiteral("/nonexistent/shutdown-program")});
    QVERIFY(!actions.Shutdown());
}

QTEST_GUILESS_MAIN(TestShellActions)
#include "test_shell_actions.moc"
