/*
 * Turns titles and station names into file names, fits them into the byte limit for a file name,
 * and claims a fresh file, adding a numbered suffix when a name is taken. It later checks by
 * device and inode that the claimed file is still the one at its path. The encoder's argument list
 * uses the claimed name and path, and the two name makers share one counter passed in by
 * reference.
 */
#include "logic/recording/RecordNames.h"

#include <QFile>
#include <QStringView>
#include <sys/stat.h>

namespace wavelux {

namespace {

constexpr qsizetype kMaxFileNameBytes = 255;
constexpr int kMaxSuffix = 100000;
const QString kExtension = QStringLiteral(".mp3");

QString Without(QString text, QStringView removed) {
    text.removeIf(
        [removed](QChar c) { return removed.contains(c) || c.category() == QChar::Other_Control; });
    return text;
}

qsizetype FileNameBytes(const QString& fileName) {
    return QFile::encodeName(fileName).size();
}

std::optional<struct stat> StatOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

} // namespace

QString CleanTrackName(const QString& title) {
    return Without(title, u"/\\ *\":|<>?");
}

QString CleanStreamName(const QString& name) {
    QString spaced = name;
    spaced.replace(QLatin1Char(' '), QLatin1Char('_'));
    return Without(spaced, u"/\\*\":|<>?");
}

QString FitFileName(const QString& name, const QString& suffix) {
    QString fitted = name;
    while (!fitted.isEmpty() && FileNameBytes(fitted + suffix + kExtension) > kMaxFileNameBytes) {
        fitted.chop(1);
        // Chopping the low half of a surrogate pair leaves its high half last; removing that too
        // keeps the pair whole.
        if (!fitted.isEmpty() && fitted.back().isHighSurrogate())
            fitted.chop(1);
    }
    return fitted;
}

std::optional<RecordingFile> ReserveRecordingFile(const QString& folder, const QString& name) {
    for (int n = 1; n <= kMaxSuffix; ++n) {
        const QString suffix = n == 1 ? QString() : QStringLiteral("_%1").arg(n);
        RecordingFile file;
        // The name is fitted again for each suffix, since a longer suffix leaves fewer bytes for
        // it.
        file.name = FitFileName(name, suffix) + suffix;
        file.path = folder + file.name + kExtension;
        QFile claim(file.path);
        // NewOnly fails when the path exists, so checking and creating are one step; the empty
        // file stays once `claim` closes.
        if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (const auto st = StatOf(file.path)) {
                file.device = quint64(st->st_dev);
                file.inode = quint64(st->st_ino);
            }
            return file;
        }
        // Taken: try the next name. Anything else: the folder takes no file.
        if (!claim.exists())
            return std::nullopt;
    }
    return std::nullopt;
}

bool RecordingFileInPlace(const RecordingFile& file) {
    const auto st = StatOf(file.path);
    return st && S_ISREG(st->st_mode) && quint64(st->st_dev) == file.device &&
           quint64(st->st_ino) == file.inode;
}

std::vector<std::string> EncoderArguments(const RecordingFile& file) {
    return {"lame",
            "--tt",
            file.name.toStdString(),
            "--alt-preset",
            "standard",
            "-",
            QFile::encodeName(file.path).toStdString()};
}

QString TrackName(const QString& title, int& RecordCounter) {
    if (title.isEmpty())
        return QStringLiteral("Unknown%1").arg(++RecordCounter);
    return CleanTrackName(title);
}

QString StreamName(const QString& station, int& RecordCounter) {
    return CleanStreamName(QStringLiteral("%1 %2").arg(station).arg(++RecordCounter));
}

} // namespace wavelux
