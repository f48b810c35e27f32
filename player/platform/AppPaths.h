#pragma once

#include <QString>
#include <QStringList>

namespace wavelux {

// The player's data folders. Separators are "/", and every folder text ends
// in "/", so file names are appended directly.
struct AppPaths {
    QString Pathapp;    // generic data location + "/Wavelux/"
    QString Pathmusic;  // music location + "/"
    QString PathLogo;   // Pathapp + "logo/"
    QString PathEq;     // Pathapp + "eq/"
    QString PathMyLogo; // Pathapp + "mylogo/"

    // From the user's standard folders.
    static AppPaths ForUser();
    static AppPaths ForDataFolder(const QString& pathapp, const QString& pathmusic);
};

// `path` as a folder text: ending in "/", so that file names are appended directly.
QString FolderText(const QString& path);

// The installed shared data: <executable dir>/../share/wavelux.
QString InstalledShareDir();

// Creates Pathapp, Pathmusic and the logo folder when missing, and copies every
// file of `shareDir` (the presets, the default logo) that Pathapp lacks; files
// already there are kept as they are. Goes on past a failure; returns a text
// for each one. Main thread, at start before anything reads the folders.
QStringList SeedDataFolders(const AppPaths& paths, const QString& shareDir);

} // namespace wavelux
