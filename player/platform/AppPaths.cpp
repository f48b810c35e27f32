/*
 * Derives the player's folder texts from the user's standard locations or from a given data
 * folder, and seeds them at start. Seeding creates the folders and copies each file of the shared
 * data tree into the data folder unless a file by that name is already there. Failures to create
 * or copy are collected as texts instead of stopping the run.
 */
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace wavelux {
namespace {

void MakeFolder(const QString& path, QStringList& failures) {
    if (!QDir().mkpath(path))
        failures.append(QStringLiteral("cannot create %1").arg(path));
}

} // namespace

QString FolderText(const QString& path) {
    return path.endsWith(u'/') ? path : path + u'/';
}

AppPaths AppPaths::ForUser() {
    return ForDataFolder(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/Wavelux/"),
        FolderText(QStandardPaths::writableLocation(QStandardPaths::MusicLocation)));
}

// The subfolders hang off the normalised app folder, so "/d" given without a slash still yields
// "/d/logo/".
AppPaths AppPaths::ForDataFolder(const QString& pathapp, const QString& pathmusic) {
    const QString app = FolderText(pathapp);
    return {app, FolderText(pathmusic), app + QStringLiteral("logo/"), app + QStringLiteral("eq/"),
            app + QStringLiteral("mylogo/")};
}

QString InstalledShareDir() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/wavelux"));
}

QStringList SeedDataFolders(const AppPaths& paths, const QString& shareDir) {
    QStringList failures;
    MakeFolder(paths.Pathapp, failures);
    MakeFolder(paths.Pathmusic, failures);
    MakeFolder(paths.PathLogo, failures);
    const QDir share(shareDir);
    QDirIterator it(shareDir, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // Keeps the tree's layout: share/a/b lands at Pathapp + "a/b".
        const QString target = paths.Pathapp + share.relativeFilePath(source);
        if (QFileInfo::exists(target))
            continue;
        MakeFolder(QFileInfo(target).absolutePath(), failures);
        if (!QFile::copy(source, target))
            failures.append(QStringLiteral("cannot copy %1 to %2").arg(source, target));
    }
    return failures;
}

} // namespace wavelux
