/*
 * Checks AppPaths, which lays out the user's data folder with its logo, eq and mylogo subfolders
 * and the music folder, each ending in one slash, and SeedDataFolders, which creates those folders
 * and copies shipped files from a share folder into them. Seeding copies a file only where the
 * user's copy is missing, so edits survive later runs and deleted files come back. The returned
 * list holds failures: empty means success, and one failure does not stop the remaining copies.
 * Cases use temporary folders and, once, overridden XDG_DATA_HOME and HOME.
 */
#include "platform/AppPaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace wavelux;

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
    // Makes missing parent folders first, since shipped files and blocking files sit in nested
    // paths.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // "<missing>" marks a file that cannot be opened, so it never equals real content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestAppPaths : public QObject {
    Q_OBJECT

private slots:
    void foldersFromStandardLocations();
    void seedingCopiesOnlyWhatIsMissing();
    void seedingWithoutShareData();
    void seedingGoesOnPastAFailure();
};

void TestAppPaths::foldersFromStandardLocations() {
    QTemporaryDir dir;
    // Both variables stay set for the rest of the process.
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("HOME", dir.path().toUtf8());
    const AppPaths paths = AppPaths::ForUser();
    // Pathapp is the data home plus "Wavelux/".
    QCOMPARE(paths.Pathapp, dir.filePath(QStringLiteral("data/Wavelux/")));
    QVERIFY(paths.Pathmusic.endsWith(u'/'));
    // Exactly one trailing slash on the music folder.
    QVERIFY(!paths.Pathmusic.endsWith(QStringLiteral("//")));
    QCOMPARE(paths.PathLogo, paths.Pathapp + QStringLiteral("logo/"));
    QCOMPARE(paths.PathEq, paths.Pathapp + QStringLiteral("eq/"));
    QCOMPARE(paths.PathMyLogo, paths.Pathapp + QStringLiteral("mylogo/"));
}

void TestAppPaths::seedingCopiesOnlyWhatIsMissing() {
    QTemporaryDir dir;
    const QString share = dir.filePath(QStringLiteral("share/wavelux"));
    WriteFile(share + QStringLiteral("/eq/default.txt"), "shipped default");
    WriteFile(share + QStringLiteral("/eq/rock.txt"), "shipped rock");
    WriteFile(share + QStringLiteral("/mylogo/def.jpg"), "shipped logo");
    // Folders given without a trailing slash still yield paths ending in one, as PathEq plus a
    // file name shows.
    const AppPaths paths = AppPaths::ForDataFolder(dir.filePath(QStringLiteral("user/Wavelux")),
                                                   dir.filePath(QStringLiteral("Music")));
    // The user changed one preset already; it stays as it is.
    WriteFile(paths.PathEq + QStringLiteral("rock.txt"), "user rock");

    // An empty list means no failures.
    QCOMPARE(SeedDataFolders(paths, share), QStringList());
    QCOMPARE(ReadFile(paths.PathEq + QStringLiteral("default.txt")), QByteArray("shipped default"));
    QCOMPARE(ReadFile(paths.PathEq + QStringLiteral("rock.txt")), QByteArray("user rock"));
    QCOMPARE(ReadFile(paths.PathMyLogo + QStringLiteral("def.jpg")), QByteArray("shipped logo"));
    // The logo folder is made even though the share holds no logo files.
    QVERIFY(QFileInfo(paths.PathLogo).isDir());
    QVERIFY(QFileInfo(paths.Pathmusic).isDir());

    // A later start brings back only what went missing.
    QVERIFY(QFile::remove(paths.PathMyLogo + QStringLiteral("def.jpg")));
    WriteFile(paths.PathEq + QStringLiteral("default.txt"), "user default");
    QCOMPARE(SeedDataFolders(paths, share), QStringList());
    QCOMPARE(ReadFile(paths.PathMyLogo + QStringLiteral("def.jpg")), QByteArray("shipped logo"));
    // The file the user rewrote keeps the user's content on the second run.
    QCOMPARE(ReadFile(paths.PathEq + QStringLiteral("default.txt")), QByteArray("user default"));
}

void TestAppPaths::seedingWithoutShareData() {
    QTemporaryDir dir;
    const AppPaths paths = AppPaths::ForDataFolder(dir.filePath(QStringLiteral("a/b/Wavelux/")),
                                                   dir.filePath(QStringLiteral("Music/")));
    // A share folder that does not exist is no failure; the folders are still made, missing
    // parents a/b included.
    QCOMPARE(SeedDataFolders(paths, dir.filePath(QStringLiteral("no-share"))), QStringList());
    QVERIFY(QFileInfo(paths.Pathapp).isDir());
    QVERIFY(QFileInfo(paths.PathLogo).isDir());
}

void TestAppPaths::seedingGoesOnPastAFailure() {
    QTemporaryDir dir;
    const QString share = dir.filePath(QStringLiteral("share"));
    WriteFile(share + QStringLiteral("/eq/default.txt"), "d");
    WriteFile(share + QStringLiteral("/mylogo/def.jpg"), "l");
    const AppPaths paths = AppPaths::ForDataFolder(dir.filePath(QStringLiteral("user")),
                                                   dir.filePath(QStringLiteral("Music")));
    // A file where the preset folder should be.
    WriteFile(dir.filePath(QStringLiteral("user/eq")), "in the way");
    // Pathapp is "user/", so PathEq is "user/eq/", which the plain file blocks.
    const QStringList failures = SeedDataFolders(paths, share);
    QVERIFY(!failures.isEmpty());
    // The mylogo copy still happens after the eq failure.
    QCOMPARE(ReadFile(paths.PathMyLogo + QStringLiteral("def.jpg")), QByteArray("l"));
}

QTEST_GUILESS_MAIN(TestAppPaths)
#include "test_app_paths.moc"
